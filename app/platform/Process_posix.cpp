// Single instance, own path and the standard streams on POSIX.
//
// A Windows copy finds its sibling by the console window's title; here the
// title becomes the name of a lock file, per user: a copy that cannot take the
// lock knows that another one is running. The descriptor stays open (and the
// lock held) until the process ends; the kernel drops it however the process
// ends, so a crash never leaves a stale lock behind.
//
// The lock lies in a directory that only the user controls, so that no other
// user can create it first and hold it (which would stop every run at once).
// A lock file that is not the user's own regular file is never used.
//
// The directory follows the desktop's convention: the session's runtime
// directory when XDG_RUNTIME_DIR names one, else the system's one for the
// user, else the home's cache. A login, "su -", sudo and cron all end in the
// same place on a normal system (where XDG_RUNTIME_DIR, when set, is
// /run/user/UID); where they do not, two copies may run, and the lock on
// Main.exe that every change takes still keeps their writes apart.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Program.h"
#include "cli/Messages.h"
#include "platform/PlainText.h"
#include "platform/Process.h"

namespace {

// Set before any static constructor: standard output was closed at start.
bool outputClosedAtStart = false;

// Standard streams that were closed when the program was started are opened
// on /dev/null, before anything else opens a file: otherwise the first file
// or pipe the program opens would take descriptor 0, 1 or 2 and be read as
// the keyboard or written as the screen. This runs ahead of every static
// constructor of the program (the console module opens a pipe in its own),
// so the run then meets an ended input or a discarded output like any other.
__attribute__((constructor(101))) void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) outputClosedAtStart = true;
    // The lowest free descriptor is fd itself: the ones below it are open.
    const int opened = open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

namespace Adjustor {

const bool SlashOptions = false;

bool StandardOutputClosedAtStart() { return outputClosedAtStart; }

namespace {

int LockDescriptor = -1;

// A directory that no other user can change: a real directory (not a link),
// the user's own, writable by nobody else.
bool IsPrivateDirectory(const std::string& path, std::string& why) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    why = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    why = path + ": not a directory";
    return false;
  }
  if (status.st_uid != geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    why = path + ": other users can change it";
    return false;
  }
  return true;
}

// The user's home: every login, "su -" and "sudo" set HOME from the user's
// entry, which is asked only where HOME names no absolute path.
std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return {};
}

// Makes directory with mode 0700 unless it is there already.
bool MakePrivateDirectory(const std::string& path, std::string& why) {
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  why = path + ": " + std::strerror(errno);
  return false;
}

// The directory for the lock: XDG_RUNTIME_DIR when it names a private
// directory of the user, else /run/user/UID when that is one, else
// ~/.cache/tervas-adjustor, made 0700. A runtime directory that is set but not
// private (another user's, one others can write) is passed over, as one
// missing is.
std::optional<std::string> LockDirectory(std::string& why) {
  std::string ignored;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && runtime[0] == '/' && IsPrivateDirectory(runtime, ignored)) {
    return std::string(runtime);
  }
  const std::string system = RuntimeDirectoryBase + std::to_string(geteuid());
  if (IsPrivateDirectory(system, ignored)) return system;
  const std::string home = HomeDirectory();
  if (home.empty()) {
    why = "no home directory";
    return std::nullopt;
  }
  const std::string own = home + "/" + CacheLockDirectory;
  const std::string cache = own.substr(0, own.rfind('/'));
  if (!MakePrivateDirectory(cache, why) || !MakePrivateDirectory(own, why) || !IsPrivateDirectory(own, why)) {
    return std::nullopt;
  }
  return own;
}

// Opens the lock file: created 0600 where missing; a symbolic link is not
// followed, and a file that is not a regular file of this user is not used.
int OpenLockFile(const std::string& path, std::string& why) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) {
    why = path + ": " + (errno == ELOOP ? std::string("a symbolic link") : std::strerror(errno));
    return -1;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
    why = path + ": not a regular file of this user";
    close(fd);
    return -1;
  }
  return fd;
}

void SayNoLock(const std::string& why) {
  PrintError(std::string(ProgramName) + ": " + Say(Message::NoInstanceLock, {NativeToGbk(why)}) + "\n");
}

}  // namespace

bool ClaimSingleInstance() {
  if (LockDescriptor >= 0) return true;
  // Where no lock can be had, the test cannot be made; refusing to run would
  // lock the user out for good, so this copy runs and says so.
  std::string why;
  const auto directory = LockDirectory(why);
  if (!directory) {
    SayNoLock(why);
    return true;
  }
  const int fd = OpenLockFile(*directory + "/" + ConsoleTitle + ".lock", why);
  if (fd < 0) {
    SayNoLock(why);
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      // The one line a second copy writes; the screen stays untouched.
      PrintError(Say(Message::SecondCopy) + "\n");
      return false;
    }
    // A file system without locks: the test cannot be made.
    SayNoLock(std::string("locking: ") + std::strerror(error));
    return true;
  }
  LockDescriptor = fd;
  return true;
}

bool MenusAreOpen() {
  if (LockDescriptor >= 0) return false;  // this process holds the claim itself
  std::string why;
  const auto directory = LockDirectory(why);
  if (!directory) return false;
  const std::string path = *directory + "/" + ConsoleTitle + ".lock";
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  // A shared lock cannot be had beside the exclusive one an open copy holds.
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // and with it any lock this test took
  return held;
}

bool TerminalCanShowScreens() {
  if (isatty(STDOUT_FILENO) != 1) return true;
  // An unset TERM is taken for an ANSI terminal, as most terminals are.
  const char* term = std::getenv("TERM");
  if (term == nullptr || std::string_view(term) != "dumb") return true;
  PrintError(Say(Message::TerminalTooDumb) + "\n");
  return false;
}

std::string OwnExecutablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      throw std::system_error(errno, std::generic_category(), "cannot find the program's own path");
    }
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// A terminal outlives the program: the report stays where it is.
void KeepErrorReportVisible() {}

}  // namespace Adjustor
