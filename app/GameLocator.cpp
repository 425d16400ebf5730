// Locating Main.exe. The two candidates are tested in order; the .ini file is
// read only when neither holds a file, and only its first line counts. Where
// there is no .ini file, the working directory comes last, so a program
// installed in a system directory works where the player stands.
#include "GameLocator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "Process.h"
#include "xUnit.h"

namespace Adjustor {

namespace {

// On Windows the trail byte of a double-byte character is no separator.
using xUnit::DirectoryPart;

std::string ParentCandidate(const std::string& programDirectory) {
  std::string directory = programDirectory;
  xUnit::FixPathDelimiter(directory, false);
  std::string parent = DirectoryPart(directory);
  // A program in a root directory ("/", or a drive's "C:\"): the root has
  // no parent, so the root is its own parent, rather than an empty text or a
  // bare drive ("C:Main.exe") making the path relative to whatever the
  // working directory happens to be.
  if (!programDirectory.empty() && (parent.empty() || parent == directory)) parent = programDirectory;
  return GameFileIn(parent);
}

// The first line of the .ini file, or nothing when the file has no line at
// all. A line ends at CR, LF, CR LF or NUL. At most MaxIniLineBytes are read:
// a longer line is cut there (and names no directory that exists).
std::optional<std::string> ReadFirstLine(const std::string& iniPath) {
  std::error_code error;
  const auto status = std::filesystem::status(xUnit::NativePath(iniPath), error);
  // Something that is there but is no regular file (a directory, a FIFO, a
  // device) cannot be read as a settings file; a directory would even "open".
  if (status.type() != std::filesystem::file_type::regular) {
    throw std::runtime_error("cannot read " + iniPath + ": not a regular file");
  }
  std::ifstream in(xUnit::NativePath(iniPath), std::ios::binary);
  if (!in.is_open()) throw std::runtime_error("cannot open " + iniPath);
  std::string line;
  bool any = false;
  char chunk[4096];
  while (line.size() < MaxIniLineBytes) {
    const std::size_t wanted = std::min(sizeof chunk, MaxIniLineBytes - line.size());
    in.read(chunk, static_cast<std::streamsize>(wanted));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    any = true;
    const std::string_view text(chunk, got);
    const std::size_t end = text.find_first_of(std::string_view("\r\n\0", 3));
    line.append(text.substr(0, end));
    if (end != std::string_view::npos) break;
  }
  if (in.bad()) throw std::runtime_error("cannot read " + iniPath);
  if (!any) return std::nullopt;
  return line;
}

// Anything at the path counts, a directory included: it is then an .ini file
// that cannot be read.
bool Exists(const std::string& path) {
  std::error_code error;
  const auto type = std::filesystem::status(xUnit::NativePath(path), error).type();
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

}  // namespace

std::string IniFilePath(const std::string& programPath) {
  const std::size_t nameStart = DirectoryPart(programPath).size();
  const std::size_t dot = programPath.rfind('.');
  if (dot != std::string::npos && dot >= nameStart) return programPath.substr(0, dot) + ".ini";
  return programPath + ".ini";
}

std::string FindGameFile(const std::string& programPath) {
  const std::string directory = DirectoryPart(programPath);
  const std::string besideProgram = GameFileIn(directory);
  if (xUnit::FileExists(besideProgram)) return besideProgram;

  const std::string inParent = ParentCandidate(directory);
  if (xUnit::FileExists(inParent)) return inParent;

  const std::string iniPath = IniFilePath(programPath);
  if (Exists(iniPath)) {
    if (const auto line = ReadFirstLine(iniPath)) {
      std::string gameDirectory = xUnit::TrimBlanks(*line);
      xUnit::FixPathDelimiter(gameDirectory, true);
      return GameFileIn(gameDirectory);
    }
  }
  const std::string inWorkingDirectory = GameFileIn("");
  if (xUnit::FileExists(inWorkingDirectory)) return inWorkingDirectory;
  return inParent;
}

std::string FindGameFile() { return FindGameFile(OwnExecutablePath()); }

std::string GameFileNamedBy(const std::string& argument) {
  std::error_code error;
  // Asked as every file is opened: on Windows with the wide form of the GBK
  // text, not the bytes read in the system's ANSI code page.
  if (!std::filesystem::is_directory(xUnit::NativePath(argument), error)) return argument;
  std::string directory = argument;
  xUnit::FixPathDelimiter(directory, true);
  return GameFileIn(directory);
}

}  // namespace Adjustor
