// Locating Main.exe. Every candidate counts only when it holds the known
// release, so an .ini file that names a stale or example directory, or a
// stray file named Main.exe beside the program, never hides the game further
// on, and the search goes on past it.
#include "locate/GameLocator.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "cli/Messages.h"
#include "platform/PlainText.h"
#include "platform/Process.h"
#include "xData.h"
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

// The bytes at the start of the .ini file, as many as its first line can take.
// One that is there but cannot be read ends the run (see the header): the
// error carries the player's line, which the program's entry prints.
std::string ReadIniStart(const std::string& iniPath) {
  const auto unreadable = [&] { return std::runtime_error(Say(Message::IniUnreadable, {NativeToGbk(iniPath)})); };
  std::error_code error;
  const auto status = std::filesystem::status(xUnit::NativePath(iniPath), error);
  // Something that is there but is no regular file (a directory, a FIFO, a
  // device) cannot be read as a settings file; a directory would even "open".
  if (status.type() != std::filesystem::file_type::regular) throw unreadable();
  std::ifstream in(xUnit::NativePath(iniPath), std::ios::binary);
  if (!in.is_open()) throw unreadable();
  std::string bytes(IniStartBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) throw unreadable();
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Anything at the path counts, a directory included: it is then an .ini file
// that cannot be read.
bool Exists(const std::string& path) {
  std::error_code error;
  const auto type = std::filesystem::status(xUnit::NativePath(path), error).type();
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

// Records a candidate; true when it holds the known release. A file there
// that is not it is recorded in skipped.
bool Holds(const std::string& candidate, std::vector<std::string>& looked, std::vector<std::string>& skipped) {
  looked.push_back(candidate);
  if (!xUnit::FileExists(candidate)) return false;
  if (xData::CheckGameFile(candidate)) return true;
  // The working directory may be a place met before under another name.
  std::error_code error;
  for (const std::string& earlier : skipped) {
    if (std::filesystem::equivalent(xUnit::NativePath(earlier), xUnit::NativePath(candidate), error)) return false;
  }
  skipped.push_back(candidate);
  return false;
}

}  // namespace

std::string IniFilePath(const std::string& programPath) {
  const std::size_t nameStart = DirectoryPart(programPath).size();
  const std::size_t dot = programPath.rfind('.');
  if (dot != std::string::npos && dot >= nameStart) return programPath.substr(0, dot) + ".ini";
  return programPath + ".ini";
}

std::vector<std::string> IniFilePaths(const std::string& programPath) {
  std::vector<std::string> paths{IniFilePath(programPath)};
  if (auto own = UserIniFilePath()) paths.push_back(std::move(*own));
  return paths;
}

std::optional<std::string> GameFileNamedByIni(const std::string& iniPath) {
  const auto line = FirstIniLine(ReadIniStart(iniPath));
  if (!line) return std::nullopt;
  auto text = PathText(*line);
  if (!text) return std::nullopt;
  std::string directory = DirectoryOfLine(*text);
  // A blank line names nothing, as the shipped sample's first line does:
  // the working directory has its own place, last in the search.
  if (directory.empty()) return std::nullopt;
  xUnit::FixPathDelimiter(directory, true);
  return GameFileIn(directory);
}

std::optional<std::string> SearchGameFile(const std::string& programPath, std::vector<std::string>& looked,
                                          std::vector<std::string>& skipped) {
  looked.clear();
  skipped.clear();
  const std::string directory = DirectoryPart(programPath);
  // The candidate a place names; nothing for an .ini that is not there or
  // names nothing.
  const auto candidate = [&](SearchPlace place) -> std::optional<std::string> {
    std::optional<std::string> iniPath;
    switch (place) {
      case SearchPlace::BesideTheProgram:
        return GameFileIn(directory);
      case SearchPlace::DirectoryAbove:
        return ParentCandidate(directory);
      case SearchPlace::ProgramsIni:
        iniPath = IniFilePath(programPath);
        break;
      case SearchPlace::UsersIni:
        iniPath = UserIniFilePath();
        break;
      case SearchPlace::WorkingDirectory:
        return GameFileIn("");
    }
    if (!iniPath || !Exists(*iniPath)) return std::nullopt;
    return GameFileNamedByIni(*iniPath);
  };
  for (const SearchPlace place : SearchOrder) {
    if (const auto path = candidate(place); path && Holds(*path, looked, skipped)) return looked.back();
  }
  return std::nullopt;
}

std::optional<std::string> SearchGameFile(const std::string& programPath, std::vector<std::string>& looked) {
  std::vector<std::string> skipped;
  return SearchGameFile(programPath, looked, skipped);
}

GameFileChoice ChooseGameFile(const std::optional<std::string>& gameArgument) {
  GameFileChoice choice;
  if (gameArgument) {
    choice.Path = GameFileNamedBy(*gameArgument);
    choice.Looked = {choice.Path};
    return choice;
  }
  if (auto found = SearchGameFile(OwnExecutablePath(), choice.Looked, choice.Skipped)) {
    choice.Path = std::move(*found);
    choice.Checked = true;
  } else {
    choice.Path = choice.Skipped.empty() ? choice.Looked.front() : choice.Skipped.front();
  }
  return choice;
}

std::string FindGameFile(const std::string& programPath) {
  std::vector<std::string> looked;
  if (auto found = SearchGameFile(programPath, looked)) return *found;
  return looked.at(1);
}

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
