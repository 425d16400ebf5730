// A private temporary directory for one test, removed with everything in it
// when the test ends, read-only entries included. Portable between the POSIX
// and the Windows tests: only the standard library's file system.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace TestSupport {

class TempDir {
 public:
  // Throws std::runtime_error when no directory can be made.
  TempDir() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && !error; ++attempt) {
      const fs::path candidate = base / ("adjustor-test-" + std::to_string(random() % 1000000000000ULL));
      if (fs::create_directory(candidate, error)) {
        path_ = candidate.string();
        return;
      }
    }
    throw std::runtime_error("cannot make a temporary directory: " + error.message());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Entries a test made read-only (a directory without write permission, a
    // file with the read-only attribute) must become writable to go.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto entry = fs::recursive_directory_iterator(path_, ignored); entry != fs::recursive_directory_iterator();
         entry.increment(ignored)) {
      const fs::file_type type = entry->symlink_status(ignored).type();
      if (type == fs::file_type::directory || type == fs::file_type::regular) {
        fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(path_, ignored);
  }

  const std::string& Path() const { return path_; }
  // The path of an entry of the directory.
  std::string operator/(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

  // Writes a file of the given bytes, replacing any file already there.
  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    const std::string file = *this / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file);
    return file;
  }

 private:
  std::string path_;
};

// The whole content of a file; empty when it cannot be read.
inline std::vector<unsigned char> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace TestSupport
