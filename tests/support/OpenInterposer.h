// For libraries preloaded into the adjustor (LD_PRELOAD) that stand in front
// of the C library's open calls for a file named Main.exe: the next
// definition of a function, the file-name test, and the optional mode
// argument of the open family.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>

#include <cstdarg>
#include <cstring>

namespace OpenInterposer {

// The definition of name that the preloaded library hides.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// True for a path whose last part is exactly Main.exe.
inline bool IsGameFile(const char* path) {
  static const char Name[] = "Main.exe";
  const std::size_t length = path != nullptr ? std::strlen(path) : 0, nameLength = sizeof Name - 1;
  if (length < nameLength || std::strcmp(path + length - nameLength, Name) != 0) return false;
  return length == nameLength || path[length - nameLength - 1] == '/';
}

// The third argument of open exists only when the flags create a file.
inline bool TakesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

}  // namespace OpenInterposer

// Declares `mode`, read from the variable arguments after `last` when the
// open's flags call for one (0 otherwise).
#define OPEN_INTERPOSER_MODE_ARGUMENT(last)      \
  mode_t mode = 0;                               \
  if (OpenInterposer::TakesMode(flags)) {        \
    va_list arguments;                           \
    va_start(arguments, last);                   \
    mode = va_arg(arguments, mode_t);            \
    va_end(arguments);                           \
  }
