// Finding Main.exe: beside the program, in the directory above it, in the
// directory named by the program's .ini file, or in the working directory;
// or where the command line says.
#pragma once

#include <cstddef>
#include <string>

namespace Adjustor {

// The path to use as GamePath for the program at programPath. A missing game
// file is no error (the caller tests the result); an .ini file that exists but
// cannot be read throws.
std::string FindGameFile(const std::string& programPath);

// The same for the running program.
std::string FindGameFile();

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

// The longest first line of an .ini file that is read: no path is longer
// (32767 characters on Windows), so reading on would only fill memory.
inline constexpr std::size_t MaxIniLineBytes = 32768;

// The program's path with its extension replaced by ".ini", or ".ini"
// appended when its name has none.
std::string IniFilePath(const std::string& programPath);

}  // namespace Adjustor
