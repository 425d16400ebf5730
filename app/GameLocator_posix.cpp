// The game file's name in a directory on POSIX. DOS installs name it in upper
// case, and a game directory copied from one keeps MAIN.EXE; a file system
// that tells case apart would then find nothing. An exact name always wins;
// otherwise one entry that differs only in ASCII letter case is taken. Two or
// more such entries are no match: which of them the game would use cannot be
// told, and writing into the wrong one would be worse than finding none.
#include <dirent.h>

#include <memory>
#include <string>

#include "GameLocator.h"

namespace Adjustor {

namespace {

constexpr std::string_view GameFileName = "Main.exe";

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string GameFileIn(const std::string& directory) {
  const std::string exact = directory + std::string(GameFileName);
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.empty() ? "." : directory.c_str()), closedir);
  if (!listing) return exact;
  std::string found;
  int variants = 0;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name == GameFileName) return exact;
    if (SameIgnoringAsciiCase(name, GameFileName)) {
      ++variants;
      found = name;
    }
  }
  return variants == 1 ? directory + found : exact;
}

}  // namespace Adjustor
