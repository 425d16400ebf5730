// Single instance and own path on POSIX.
//
// A Windows copy finds its sibling by the console window's title; here the
// title becomes the name of a lock file, per user: a copy that cannot take the
// lock knows that another one is running. The descriptor stays open (and the
// lock held) until the process ends; the kernel drops it however the process
// ends, so a crash never leaves a stale lock behind.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Adjustor.h"
#include "Process.h"

namespace Adjustor {

namespace {

int LockDescriptor = -1;

std::string LockFilePath() {
  const std::string name = ConsoleTitle;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    return std::string(runtime) + "/" + name + ".lock";
  }
  // The temporary directory is shared by every user: the user id in the name
  // keeps one user's copy from blocking another's.
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) temp = "/tmp";
  return (temp / (name + " " + std::to_string(getuid()) + ".lock")).string();
}

}  // namespace

bool ClaimSingleInstance() {
  if (LockDescriptor >= 0) return true;
  const std::string path = LockFilePath();
  // O_NOFOLLOW: a symbolic link planted under the lock's name is not followed.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    // No place for a lock: the test cannot be made, and refusing to run would
    // lock the user out for good, so this copy runs.
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    // Only a lock held elsewhere means another copy; any other failure of
    // flock (a file system without locks) lets this copy run.
    return error != EWOULDBLOCK;
  }
  LockDescriptor = fd;
  return true;
}

bool TerminalCanShowScreens() {
  if (isatty(STDOUT_FILENO) != 1) return true;
  // An unset TERM is taken for an ANSI terminal, as most terminals are.
  const char* term = std::getenv("TERM");
  if (term == nullptr || std::string_view(term) != "dumb") return true;
  std::cerr << "Tervaskolmirand Adjustor needs a terminal that can show full-screen text, which TERM=dumb "
               "cannot; run it in another terminal, or set TERM to this terminal's type."
            << std::endl;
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

}  // namespace Adjustor
