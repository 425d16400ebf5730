// POSIX side of the file services behind the operations on Main.exe.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "xData_fileio.h"

namespace xData::FileIo {

namespace {

// Closes the descriptor on every way out of WithExistingFile, exceptions
// included; Close() reports whether the close itself succeeded.
struct Descriptor {
  int Fd = -1;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  explicit Descriptor(int fd) : Fd(fd) {}
  ~Descriptor() {
    if (Fd >= 0) ::close(Fd);
  }
  bool Close() {
    const int fd = Fd;
    Fd = -1;
    // After EINTR the descriptor is gone on Linux; retrying could close a
    // descriptor that another part of the process has opened since.
    return ::close(fd) == 0 || errno == EINTR;
  }
};

constexpr mode_t AnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

}  // namespace

bool WithExistingFile(const std::string& path, Access access,
                      const std::function<bool(Handle)>& work) {
  // O_NONBLOCK keeps a FIFO at the path from blocking the open; it has no
  // effect on a regular file. O_NOCTTY keeps a terminal device from becoming
  // the controlling terminal before it is rejected below.
  const int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC |
                    O_NONBLOCK | O_NOCTTY;
  Descriptor file(::open(path.c_str(), flags));
  if (file.Fd < 0) return false;

  struct stat status {};
  if (::fstat(file.Fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // A file without any write permission bit is read-only for everybody, as
  // the read-only attribute is on the game's own platform: root's ability to
  // open it for writing anyway must not lead to a write.
  if (access == Access::ReadWrite && (status.st_mode & AnyWriteBit) == 0) return false;

  const bool worked = work(static_cast<Handle>(file.Fd));
  const bool closed = file.Close();
  return worked && closed;
}

bool GetSize(Handle file, std::uint64_t& size) {
  struct stat status {};
  if (::fstat(static_cast<int>(file), &status) != 0 || status.st_size < 0) return false;
  size = static_cast<std::uint64_t>(status.st_size);
  return true;
}

bool ReadAt(Handle file, std::uint64_t offset, void* buffer, std::size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const ssize_t got = ::pread(static_cast<int>(file), out, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the end of the file came first
    out += got;
    offset += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteAt(Handle file, std::uint64_t offset, const void* data, std::size_t count) {
  std::uint64_t size = 0;
  if (!GetSize(file, size) || offset > size || count > size - offset) return false;
  const auto* in = static_cast<const unsigned char*>(data);
  while (count > 0) {
    const ssize_t put = ::pwrite(static_cast<int>(file), in, count, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    in += put;
    offset += static_cast<std::uint64_t>(put);
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace xData::FileIo
