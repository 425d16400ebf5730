// The game file's name in a directory, the .ini's text as a file name and the
// user's own .ini file on POSIX.
//
// The game file's name in a directory. DOS installs name it in upper
// case, and a game directory copied from one keeps MAIN.EXE; a file system
// that tells case apart would then find nothing. An exact name always wins;
// otherwise one entry that differs only in ASCII letter case is taken. Two or
// more such entries are no match: which of them the game would use cannot be
// told, and writing into the wrong one would be worse than finding none.
#include <dirent.h>
#include <iconv.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "locate/GameLocator.h"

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

// GBK text as UTF-8; nothing for bytes that are no GBK.
std::optional<std::string> Utf8FromGbk(std::string_view gbk) {
  const iconv_t converter = iconv_open("UTF-8", "GBK");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(gbk);
  std::string out(in.size() * 2 + 4, '\0');
  char* from = in.data();
  std::size_t fromLeft = in.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  const bool converted = iconv(converter, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  if (!converted || fromLeft != 0) return std::nullopt;
  out.resize(out.size() - toLeft);
  return out;
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return {};
}

}  // namespace

// File names are taken as UTF-8, as every current system names them: a GBK
// line (an .ini written on Windows) is converted, so that 游戏 names the
// directory a player sees as 游戏.
std::optional<std::string> PathText(const IniText& line) {
  if (line.Encoding == TextEncoding::Utf8) return line.Text;
  return Utf8FromGbk(line.Text);
}

std::optional<std::string> UserIniFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const std::string home = HomeDirectory();
    if (home.empty()) return std::nullopt;
    base = home + "/.config";
  }
  return base + "/tervas-adjustor/tervas-adjustor.ini";
}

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
