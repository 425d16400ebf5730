// POSIX: the settings files through open, fstat and rename.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "cli/SettingsFileIo.h"

namespace Adjustor {

// Exports on POSIX end each line with a bare line feed and start with no mark.
const std::string_view ExportLineEnd = "\n";
const std::string_view ExportMark = "";

namespace {

// Reads fd in 8 KiB pieces until end of file, retrying a read cut short by a signal. A read error
// returns false with errno kept for the caller. Once bytes exceed limit it sets tooLarge and stops
// early, so bytes holds at most limit + 8192 bytes. For example, with limit 10000, two full reads
// reach 16384 and it stops there.
bool ReadAll(int fd, std::size_t limit, std::string& bytes, bool& tooLarge) {
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > limit) {
      tooLarge = true;
      return true;
    }
  }
}

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/".
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only ASCII A-Z are folded; every other byte, including those of multibyte names, must match
// exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

ReadOutcome ReadSettingsBytes(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  bool tooLarge = false;
  // Standard input has no size to check beforehand, so only the running count in ReadAll bounds
  // it.
  if (path == "-") {
    if (!ReadAll(STDIN_FILENO, limit, bytes, tooLarge)) return ReadOutcome::Failed;
    return tooLarge ? ReadOutcome::TooLarge : ReadOutcome::Read;
  }
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadOutcome::Missing;
    if (errno == EACCES || errno == EPERM) return ReadOutcome::NoPermission;
    if (errno == EISDIR) return ReadOutcome::Directory;
    return ReadOutcome::Failed;
  }
  // fstat on the open descriptor judges the very object that is then read, not whatever the path
  // names later.
  struct stat status {};
  ReadOutcome outcome = ReadOutcome::Read;
  if (::fstat(fd, &status) != 0) {
    outcome = ReadOutcome::Failed;
  } else if (S_ISDIR(status.st_mode)) {
    outcome = ReadOutcome::Directory;
  } else if (!S_ISREG(status.st_mode)) {
    outcome = ReadOutcome::NotAFile;
  } else if (static_cast<std::size_t>(status.st_size) > limit) {
    outcome = ReadOutcome::TooLarge;
  } else if (!ReadAll(fd, limit, bytes, tooLarge)) {
    outcome = errno == EISDIR ? ReadOutcome::Directory : ReadOutcome::Failed;
  } else if (tooLarge) {
    outcome = ReadOutcome::TooLarge;
  }
  ::close(fd);
  return outcome;
}

PathKind KindOf(const std::string& path) {
  struct stat status {};
  // stat follows symbolic links; an error other than a missing entry (for example EACCES) gives
  // Other.
  if (::stat(path.c_str(), &status) != 0) return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
  if (S_ISREG(status.st_mode)) return PathKind::File;
  return S_ISDIR(status.st_mode) ? PathKind::Directory : PathKind::Other;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool NamesEntryBeside(const std::string& path, const std::string& beside, std::string_view name) {
  struct stat here {};
  struct stat there {};
  // The name is compared first; then only the two directories are stat'ed, so the entry itself
  // need not exist.
  return SameIgnoringCase(NameOf(path), name) && ::stat(DirectoryOf(path).c_str(), &here) == 0 &&
         ::stat(DirectoryOf(beside).c_str(), &there) == 0 && here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}

std::string FullPath(const std::string& path) {
  // realpath fails for a path that does not exist, and then the path is returned as given.
  char* full = ::realpath(path.c_str(), nullptr);
  if (full == nullptr) return path;
  std::string text(full);
  std::free(full);
  return text;
}

bool ReplaceFileWhole(const std::string& path, std::string_view bytes) {
  // The temporary file sits in the target's own folder so that rename stays on one file system;
  // "out/s.txt" gives "out/.s.txt.XXXXXX", where mkostemp fills in the X's.
  std::string temporary = DirectoryOf(path) + "/." + NameOf(path) + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The mode a new file gets (or the one the replaced file had).
  struct stat existing {};
  mode_t mode = 0;
  if (::stat(path.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is set to 0 and restored at once. With umask 022
    // a new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // fchmod is needed because mkostemp creates the file with mode 0600.
  bool written = ::fchmod(fd, mode) == 0;
  // A write past a file-size limit then fails with EFBIG instead of ending
  // the run by SIGXFSZ with the temporary file left behind.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction fileSizeAction {};
  ::sigaction(SIGXFSZ, &ignore, &fileSizeAction);
  // Partial writes continue from where they stopped. A write returning 0 counts as failure, so the
  // loop cannot spin.
  for (std::size_t done = 0; written && done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    written = put > 0;
    if (written) done += static_cast<std::size_t>(put);
  }
  ::sigaction(SIGXFSZ, &fileSizeAction, nullptr);
  // fsync and close run even after a failed write, so the descriptor is always closed.
  written = ::fsync(fd) == 0 && written;
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with its directory.
  const int directory = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  // A failed fsync of the directory is ignored: the file has already been replaced by then.
  return true;
}

}  // namespace Adjustor
