// POSIX: a change's conditions tried without writing and without opening the
// file for writing (on an overlay's lower layer that alone would copy the
// whole file up): the permission is asked of the system, and the lock is
// taken on a descriptor open for reading, without waiting, and let go at
// once. A file system without locks is no obstacle, as it is none for the
// change itself.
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
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || (status.st_mode & 0222) == 0 ||
      ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return WriteCheck::CannotOpen;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return WriteCheck::CannotOpen;
  WriteCheck check = WriteCheck::Writable;
  int locked = ::flock(fd, LOCK_EX | LOCK_NB);
  // Where locks stand in for flock, an exclusive one needs a descriptor open
  // for writing; a shared one still meets any lock another program holds.
  if (locked != 0 && errno == EBADF) locked = ::flock(fd, LOCK_SH | LOCK_NB);
  if (locked != 0) {
    if (errno == EWOULDBLOCK) {
      check = WriteCheck::LockedElsewhere;
    } else if (errno != ENOLCK && errno != EOPNOTSUPP && errno != ENOTSUP && errno != ENOSYS) {
      check = WriteCheck::CannotOpen;
    }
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
