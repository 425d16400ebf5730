// POSIX: a change's conditions tried without writing. Opening for writing
// changes no byte and no time; the lock is taken without waiting and let go
// at once.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "xData.h"

namespace xData {

namespace {

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

WriteCheck CheckWritable(const std::string& path) {
  struct stat status {};
  // No write permission bit at all is read-only for every user, root too.
  if (::stat(path.c_str(), &status) != 0 || (status.st_mode & 0222) == 0) return WriteCheck::CannotOpen;
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return WriteCheck::CannotOpen;
  WriteCheck check = WriteCheck::Writable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    check = errno == EWOULDBLOCK ? WriteCheck::LockedElsewhere : WriteCheck::CannotOpen;
  } else {
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  if (check != WriteCheck::Writable) return check;

  struct stat backup {};
  if (::lstat((path + ".bak").c_str(), &backup) == 0) return check;  // there is one, or something of its name
  const std::string directory = DirectoryOf(path);
  struct statvfs space {};
  if (::access(directory.c_str(), W_OK) != 0 || ::statvfs(directory.c_str(), &space) != 0 ||
      static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < static_cast<unsigned long long>(status.st_size)) {
    return WriteCheck::NoRoomForBackup;
  }
  return check;
}

}  // namespace xData
