// The game locator's .ini file: whatever it holds, reading it neither fails
// nor runs away, and a file of plain ASCII names the first line (up to CR, LF
// or NUL, and at most MaxIniLineBytes), trimmed of blanks and control bytes at
// both ends and of quotes around it, with one separator and "Main.exe" after
// it; an empty file or a blank line names no directory at all. Text with a byte-order mark or
// bytes beyond ASCII is decoded first, and what it names ends in "Main.exe".
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "locate/GameLocator.h"
#include "platform/Process.h"
#include "ScratchDirectory.h"

namespace {

std::string& Directory() {
  static std::string directory = MakeScratchDirectory("fuzz-ini") + "/program";
  return directory;
}

std::optional<std::string> Expected(const std::string& content) {
  if (content.empty()) return std::nullopt;
  // No path is longer than MaxIniLineBytes, so no more of the file is read.
  const std::string read = content.substr(0, Adjustor::MaxIniLineBytes);
  const std::string line = read.substr(0, read.find_first_of(std::string("\r\n\0", 3)));
  std::size_t begin = 0, end = line.size();
  while (begin < end && static_cast<unsigned char>(line[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(line[end - 1]) <= 32) --end;
  std::string directory = line.substr(begin, end - begin);
  if (directory.size() >= 2 && directory.front() == '"' && directory.back() == '"') {
    directory = directory.substr(1, directory.size() - 2);
  }
  if (directory.empty()) return std::nullopt;
  if (directory.back() != '/') directory += '/';
  return directory + "Main.exe";
}

bool Ascii(const std::string& content) {
  for (const char c : content) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// The locator asks for the running program only in a search without a
// program path, which is not exercised here.
std::string Adjustor::OwnExecutablePath() { return Directory() + "/adjustor"; }

// The message table's writers ask whether standard output was there at the
// start; the locator's errors are only built here, never written.
bool Adjustor::StandardOutputClosedAtStart() { return false; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool made = [] {
    std::string dir = Directory();
    return mkdir(dir.c_str(), 0700) == 0;
  }();
  if (!made) std::abort();
  const std::string program = Directory() + "/adjustor";
  const std::string content(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream ini(program + ".ini", std::ios::binary | std::ios::trunc);
    ini.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!ini) std::abort();
  }
  const auto named = Adjustor::GameFileNamedByIni(program + ".ini");
  if (Ascii(content)) {
    if (named != Expected(content)) std::abort();
  } else if (named && !named->ends_with("Main.exe")) {
    std::abort();
  }
  return 0;
}
