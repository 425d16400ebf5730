// Preloaded into the adjustor by an end-to-end test (LD_PRELOAD): the first
// REFUSE_MAIN_EXE_OPENS_AFTER opens of a file named Main.exe go through, every
// later one fails with EACCES, as if the file had been locked or its
// permissions changed right after it was recognised. That is the only way to
// reach the load failure after a passing check from outside the program: the
// program itself carries no switch for it.
//
// Only opens that go through the dynamic linker are seen, which is all the
// game-data module does.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "OpenInterposer.h"

namespace {

using OpenInterposer::IsGameFile;
using OpenInterposer::Next;

// True when this open of path must fail.
bool Refused(const char* path) {
  static unsigned long opens = 0;
  if (!IsGameFile(path)) return false;
  const char* allowed = std::getenv("REFUSE_MAIN_EXE_OPENS_AFTER");
  if (allowed == nullptr) return false;
  if (++opens <= std::strtoul(allowed, nullptr, 10)) return false;
  errno = EACCES;
  return true;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  OPEN_INTERPOSER_MODE_ARGUMENT(flags)
  static const auto real = Next<int (*)(const char*, int, ...)>("open");
  return Refused(path) ? -1 : real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  OPEN_INTERPOSER_MODE_ARGUMENT(flags)
  static const auto real = Next<int (*)(const char*, int, ...)>("open64");
  return Refused(path) ? -1 : real(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  OPEN_INTERPOSER_MODE_ARGUMENT(flags)
  static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
  return Refused(path) ? -1 : real(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  OPEN_INTERPOSER_MODE_ARGUMENT(flags)
  static const auto real = Next<int (*)(int, const char*, int, ...)>("openat64");
  return Refused(path) ? -1 : real(directory, path, flags, mode);
}

}  // extern "C"
