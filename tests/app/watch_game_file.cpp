// Preloaded into the adjustor by end-to-end tests (LD_PRELOAD): watches the
// calls on an open file named Main.exe and, when asked, changes their course.
// The program itself carries no switch for any of this.
//
//   WATCH_MAIN_EXE_LOG=<file>    appends one line per call on Main.exe:
//                                "read <offset> <count>", "write <offset>
//                                <count>", "flush", "lock"
//   WATCH_MAIN_EXE_FAIL_FLUSH=1  fsync and fdatasync on Main.exe fail (EIO)
//   WATCH_MAIN_EXE_FLOCK_ERROR=<n>  flock on Main.exe fails with errno n (as
//                                on a file system without locks: ENOLCK)
//   WATCH_MAIN_EXE_PAUSE=<file>  with WATCH_MAIN_EXE_PAUSE_AT=<n>: right after
//                                the n-th write to Main.exe, creates <file>
//                                and waits until the test removes it
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "OpenInterposer.h"

namespace {

using OpenInterposer::Next;

// True when fd is open on a file whose path ends in /Main.exe.
bool IsGameFile(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  return OpenInterposer::IsGameFile(target);
}

void Log(const char* format, long long a = 0, long long b = 0) {
  const char* path = std::getenv("WATCH_MAIN_EXE_LOG");
  if (path == nullptr) return;
  FILE* log = std::fopen(path, "a");
  if (log == nullptr) return;
  std::fprintf(log, format, a, b);
  std::fputc('\n', log);
  std::fclose(log);
}

void PauseAfterWrite() {
  static long writes = 0;
  const char* pause = std::getenv("WATCH_MAIN_EXE_PAUSE");
  const char* at = std::getenv("WATCH_MAIN_EXE_PAUSE_AT");
  if (pause == nullptr || at == nullptr || ++writes != std::strtol(at, nullptr, 10)) return;
  FILE* flag = std::fopen(pause, "w");
  if (flag == nullptr) return;
  std::fclose(flag);
  const timespec step{0, 5'000'000};
  while (::access(pause, F_OK) == 0) ::nanosleep(&step, nullptr);
}

bool FlushFails(int fd) {
  const char* fail = std::getenv("WATCH_MAIN_EXE_FAIL_FLUSH");
  return fail != nullptr && *fail == '1' && IsGameFile(fd);
}

}  // namespace

extern "C" {

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  if (IsGameFile(fd)) Log("read %lld %lld", offset, static_cast<long long>(count));
  return real(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
  if (IsGameFile(fd)) Log("read %lld %lld", offset, static_cast<long long>(count));
  return real(fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  const bool game = IsGameFile(fd);
  if (game) Log("write %lld %lld", offset, static_cast<long long>(count));
  const ssize_t result = real(fd, data, count, offset);
  if (game) PauseAfterWrite();
  return result;
}

ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  const bool game = IsGameFile(fd);
  if (game) Log("write %lld %lld", offset, static_cast<long long>(count));
  const ssize_t result = real(fd, data, count, offset);
  if (game) PauseAfterWrite();
  return result;
}

int fsync(int fd) {
  static const auto real = Next<int (*)(int)>("fsync");
  if (IsGameFile(fd)) Log("flush");
  if (FlushFails(fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

int fdatasync(int fd) {
  static const auto real = Next<int (*)(int)>("fdatasync");
  if (IsGameFile(fd)) Log("flush");
  if (FlushFails(fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

int flock(int fd, int operation) {
  static const auto real = Next<int (*)(int, int)>("flock");
  if (!IsGameFile(fd)) return real(fd, operation);
  Log("lock");
  if (const char* error = std::getenv("WATCH_MAIN_EXE_FLOCK_ERROR"); error != nullptr) {
    errno = static_cast<int>(std::strtol(error, nullptr, 10));
    return -1;
  }
  return real(fd, operation);
}

}  // extern "C"
