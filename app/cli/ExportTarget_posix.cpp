// POSIX: the file an export or standard output reaches. Following an export's symbolic links with lstat and readlink, one
// link at a time, so that the name a dangling link leads to is known too
// (realpath would only fail) and every refusal of a target applies to it.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "cli/ExportTarget.h"

namespace Adjustor {

namespace {

// As many links as the system itself follows in one path before ELOOP.
constexpr int MaxLinks = 40;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

ExportTarget ExportTargetOf(const std::string& path) {
  std::string name = path;
  for (int link = 0; link <= MaxLinks; ++link) {
    struct stat status {};
    // The given name itself may be new (or fail as before when it is
    // written); a name a link leads to must exist.
    if (::lstat(name.c_str(), &status) != 0) return {name, link > 0};
    if (!S_ISLNK(status.st_mode)) return {name, false};
    char target[PATH_MAX];
    const ssize_t length = ::readlink(name.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return {name, true};
    const std::string next(target, static_cast<std::size_t>(length));
    name = next.front() == '/' ? next : DirectoryOf(name) + "/" + next;
  }
  return {path, true};  // links that go round
}

bool UserMayReplace(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return true;  // nothing there to replace
  return (status.st_mode & 0222) != 0 && status.st_uid == ::geteuid();
}

bool StandardOutputIs(const std::string& path) {
  struct stat output {};
  struct stat file {};
  return ::fstat(STDOUT_FILENO, &output) == 0 && ::stat(path.c_str(), &file) == 0 && output.st_dev == file.st_dev &&
         output.st_ino == file.st_ino;
}

}  // namespace Adjustor
