// Preloaded into the adjustor by the lock tests (LD_PRELOAD): a path that
// begins with /run/user/ is looked up under the directory REDIRECT_RUN_USER
// names instead, so that a test decides whether the system keeps a runtime
// directory for the user, and a test run never meets the user's own (where a
// copy of the program may be open and hold its lock).
//
// Only the calls the lock takes are seen: lstat of the directory and open of
// the lock file.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "OpenInterposer.h"

namespace {

using OpenInterposer::Next;

constexpr char Prefix[] = "/run/user/";

// The path to use in place of path (the same pointer where nothing changes);
// the text lives in storage.
const char* Redirected(const char* path, std::string& storage) {
  const char* base = std::getenv("REDIRECT_RUN_USER");
  if (base == nullptr || path == nullptr || std::strncmp(path, Prefix, sizeof Prefix - 1) != 0) return path;
  storage = std::string(base) + "/" + (path + sizeof Prefix - 1);
  return storage.c_str();
}

}  // namespace

extern "C" {

int lstat(const char* path, struct stat* status) {
  static const auto real = Next<int (*)(const char*, struct stat*)>("lstat");
  std::string storage;
  return real(Redirected(path, storage), status);
}

int lstat64(const char* path, struct stat64* status) {
  static const auto real = Next<int (*)(const char*, struct stat64*)>("lstat64");
  std::string storage;
  return real(Redirected(path, storage), status);
}

int open(const char* path, int flags, ...) {
  OPEN_INTERPOSER_MODE_ARGUMENT(flags)
  static const auto real = Next<int (*)(const char*, int, ...)>("open");
  std::string storage;
  return real(Redirected(path, storage), flags, mode);
}

int open64(const char* path, int flags, ...) {
  OPEN_INTERPOSER_MODE_ARGUMENT(flags)
  static const auto real = Next<int (*)(const char*, int, ...)>("open64");
  std::string storage;
  return real(Redirected(path, storage), flags, mode);
}

}  // extern "C"
