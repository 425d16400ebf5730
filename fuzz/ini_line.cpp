// The game locator's .ini file: whatever it holds, the game path is the
// first line (up to CR, LF or NUL, and at most MaxIniLineBytes), trimmed of blanks and control bytes at
// both ends, with one separator and "Main.exe" after it; an empty file names
// no directory at all. The program and its .ini file live in a directory of
// their own where no Main.exe is found, so the .ini file is always read.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "GameLocator.h"
#include "Process.h"
#include "ScratchDirectory.h"

namespace {

std::string& Directory() {
  static std::string directory = MakeScratchDirectory("fuzz-ini") + "/program";
  return directory;
}

std::string Expected(const std::string& content, const std::string& programDirectory) {
  if (content.empty()) return programDirectory.substr(0, programDirectory.rfind('/') + 1) + "Main.exe";
  // No path is longer than MaxIniLineBytes, so no more of the file is read.
  const std::string read = content.substr(0, Adjustor::MaxIniLineBytes);
  const std::string line = read.substr(0, read.find_first_of(std::string("\r\n\0", 3)));
  std::size_t begin = 0, end = line.size();
  while (begin < end && static_cast<unsigned char>(line[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(line[end - 1]) <= 32) --end;
  std::string directory = line.substr(begin, end - begin);
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory + "Main.exe";
}

}  // namespace

// The locator asks for the running program only in FindGameFile(), which is
// not exercised here.
std::string Adjustor::OwnExecutablePath() { return Directory() + "/adjustor"; }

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
  // The parent candidate when nothing names a directory: the directory above
  // the program's.
  if (Adjustor::FindGameFile(program) != Expected(content, Directory())) std::abort();
  return 0;
}
