// Preloaded into the adjustor by the start-up benchmark (LD_PRELOAD): counts
// what the process reads from a file named Main.exe and, at exit, writes the
// counts to the file named by MAIN_EXE_READS_FILE, one "name=value" a line:
//   bytes    bytes returned by read, pread, pread64, readv and preadv
//   opens    opens of such a file
//   mapped   mmap calls on it (a mapping reads pages no call here sees)
//   streams  fopen calls on it (stdio reads through glibc's own internal
//            calls, which no preloaded library sees)
// Only calls that go through the dynamic linker are seen, which is why a
// mapping or a stream counts against the goal instead of being trusted.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "OpenInterposer.h"

namespace {

constexpr int MaxDescriptor = 4096;
bool Watched[MaxDescriptor];  // descriptor -> refers to a Main.exe
unsigned long long Bytes, Opens, Mapped, Streams;

using OpenInterposer::IsGameFile;
using OpenInterposer::Next;

bool IsWatched(int fd) { return fd >= 0 && fd < MaxDescriptor && Watched[fd]; }

int Note(int fd, const char* path) {
  if (fd >= 0 && fd < MaxDescriptor) {
    Watched[fd] = IsGameFile(path);
    if (Watched[fd]) ++Opens;
  }
  return fd;
}

ssize_t Count(int fd, ssize_t got) {
  if (got > 0 && IsWatched(fd)) Bytes += static_cast<unsigned long long>(got);
  return got;
}

__attribute__((destructor)) void Report() {
  const char* file = std::getenv("MAIN_EXE_READS_FILE");
  if (file == nullptr) return;
  if (std::FILE* out = std::fopen(file, "w")) {
    std::fprintf(out, "bytes=%llu\nopens=%llu\nmapped=%llu\nstreams=%llu\n", Bytes, Opens, Mapped, Streams);
    std::fclose(out);
  }
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  OPEN_INTERPOSER_MODE_ARGUMENT(flags)
  static const auto real = Next<int (*)(const char*, int, ...)>("open");
  return Note(real(path, flags, mode), path);
}

int open64(const char* path, int flags, ...) {
  OPEN_INTERPOSER_MODE_ARGUMENT(flags)
  static const auto real = Next<int (*)(const char*, int, ...)>("open64");
  return Note(real(path, flags, mode), path);
}

int openat(int directory, const char* path, int flags, ...) {
  OPEN_INTERPOSER_MODE_ARGUMENT(flags)
  static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
  return Note(real(directory, path, flags, mode), path);
}

int openat64(int directory, const char* path, int flags, ...) {
  OPEN_INTERPOSER_MODE_ARGUMENT(flags)
  static const auto real = Next<int (*)(int, const char*, int, ...)>("openat64");
  return Note(real(directory, path, flags, mode), path);
}

std::FILE* fopen(const char* path, const char* how) {
  static const auto real = Next<std::FILE* (*)(const char*, const char*)>("fopen");
  std::FILE* stream = real(path, how);
  if (stream != nullptr && IsGameFile(path)) {
    ++Streams;
    Note(fileno(stream), path);
  }
  return stream;
}

std::FILE* fopen64(const char* path, const char* how) {
  static const auto real = Next<std::FILE* (*)(const char*, const char*)>("fopen64");
  std::FILE* stream = real(path, how);
  if (stream != nullptr && IsGameFile(path)) {
    ++Streams;
    Note(fileno(stream), path);
  }
  return stream;
}

int close(int fd) {
  static const auto real = Next<int (*)(int)>("close");
  if (fd >= 0 && fd < MaxDescriptor) Watched[fd] = false;
  return real(fd);
}

ssize_t read(int fd, void* buffer, size_t count) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
  return Count(fd, real(fd, buffer, count));
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return Count(fd, real(fd, buffer, count, offset));
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
  return Count(fd, real(fd, buffer, count, offset));
}

ssize_t readv(int fd, const iovec* vector, int count) {
  static const auto real = Next<ssize_t (*)(int, const iovec*, int)>("readv");
  return Count(fd, real(fd, vector, count));
}

ssize_t preadv(int fd, const iovec* vector, int count, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, const iovec*, int, off_t)>("preadv");
  return Count(fd, real(fd, vector, count, offset));
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) noexcept {
  static const auto real = Next<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
  if (IsWatched(fd)) ++Mapped;
  return real(address, length, protection, flags, fd, offset);
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd, off64_t offset) noexcept {
  static const auto real = Next<void* (*)(void*, size_t, int, int, int, off64_t)>("mmap64");
  if (IsWatched(fd)) ++Mapped;
  return real(address, length, protection, flags, fd, offset);
}

}  // extern "C"
