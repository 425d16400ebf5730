// A fresh directory for targets that must hand their input over as a file.
// A memory file system keeps the runs fast where the machine has one.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Made once per process and removed at its exit.
inline std::string MakeScratchDirectory(const char* name) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  std::string pattern = std::string(base) + "/" + name + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  static std::string made;
  made = pattern;
  std::atexit([] { std::filesystem::remove_all(made); });
  return pattern;
}
