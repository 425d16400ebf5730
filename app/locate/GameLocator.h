// Finding Main.exe: beside the program, in the directory above it, in the
// directories named by the program's .ini files, or in the working directory;
// or where the command line says.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "locate/IniLine.h"

namespace Adjustor {

// The places the search looks in, in its order (the manual page and
// README.txt list them so).
enum class SearchPlace { BesideTheProgram, DirectoryAbove, ProgramsIni, UsersIni, WorkingDirectory };
inline constexpr SearchPlace SearchOrder[] = {SearchPlace::BesideTheProgram, SearchPlace::DirectoryAbove,
                                              SearchPlace::ProgramsIni, SearchPlace::UsersIni,
                                              SearchPlace::WorkingDirectory};

// The game file for the program at programPath: the first candidate that
// holds the known release, in this order: beside the program, the directory
// above it, the directory named by each .ini file (IniFilePaths), the working
// directory. A candidate counts only when xData::CheckGameFile passes it, so
// the check of the one taken is the run's check of its game file; a file of
// the name that is not the known release (a stray Main.exe) is passed over
// and added to skipped. The .ini files are read only when no earlier
// candidate holds the game. Nothing when no candidate does; looked then holds
// every candidate, in order. An .ini file that exists but cannot be read
// throws.
std::optional<std::string> SearchGameFile(const std::string& programPath, std::vector<std::string>& looked,
                                          std::vector<std::string>& skipped);
std::optional<std::string> SearchGameFile(const std::string& programPath, std::vector<std::string>& looked);

// The same, with the path of the directory above the program's (which names
// nothing) when no candidate holds the game.
std::string FindGameFile(const std::string& programPath);

// The game file of this run: the one the command line names (gameArgument),
// else the one the search finds for the running program. Checked: whether
// xData::CheckGameFile has passed it already (a search's find), so that the
// caller checks only what has not been. Where the search finds nothing, Path
// is the first file it passed over, else the first candidate.
struct GameFileChoice {
  std::string Path;
  bool Checked = false;
  std::vector<std::string> Looked;
  std::vector<std::string> Skipped;
};
GameFileChoice ChooseGameFile(const std::optional<std::string>& gameArgument);

// The game file named on the command line: a directory names the Main.exe in
// it, anything else is taken as the game file itself.
std::string GameFileNamedBy(const std::string& argument);

// The path of the game file in directory (which is empty, meaning the working
// directory, or ends with a separator): directory + "Main.exe" where an entry
// of exactly that name exists. Where file names tell letter case apart, an
// only entry whose name equals it ignoring ASCII case ("MAIN.EXE") is taken
// instead, as a file system that ignores case would find it. Otherwise the
// exact path, which then names nothing.
std::string GameFileIn(const std::string& directory);

// The program's path with its extension replaced by ".ini", or ".ini"
// appended when its name has none.
std::string IniFilePath(const std::string& programPath);

// The .ini files read, in order: the one beside the program (IniFilePath),
// then, on POSIX, the user's own (UserIniFilePath).
std::vector<std::string> IniFilePaths(const std::string& programPath);

// The user's own .ini file: $XDG_CONFIG_HOME/tervas-adjustor/tervas-adjustor.ini,
// where an unset or relative XDG_CONFIG_HOME stands for ~/.config. Nothing on
// Windows, where the .ini lies beside the program alone.
std::optional<std::string> UserIniFilePath();

// The game file named by the .ini file at iniPath: its first line's
// directory (relative ones from the working directory) + "Main.exe".
// Nothing when the file holds no line, a blank one, or one whose characters
// have no form in the platform's file names. Throws when the file cannot be read.
std::optional<std::string> GameFileNamedByIni(const std::string& iniPath);

}  // namespace Adjustor
