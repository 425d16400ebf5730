// Finding Main.exe: beside the program, in the directory above it, or in the
// directory named by the program's .ini file.
#pragma once

#include <string>

namespace Adjustor {

// The path to use as GamePath for the program at programPath. A missing game
// file is no error (the caller tests the result); an .ini file that exists but
// cannot be read throws.
std::string FindGameFile(const std::string& programPath);

// The same for the running program.
std::string FindGameFile();

// The program's path with its extension replaced by ".ini", or ".ini"
// appended when its name has none.
std::string IniFilePath(const std::string& programPath);

}  // namespace Adjustor
