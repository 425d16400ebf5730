// The one line written to standard error after a failure screen, once the
// terminal is given back: the screen's advice fits a copy beside the game, so
// the line says what went wrong, where the program looked and how to name the
// game directory instead, in the player's language (GBK text).
#pragma once

#include <string>
#include <vector>

namespace Adjustor {

// No candidate held the game file; looked lists the candidates tested, in
// order (an empty directory part stands for the working directory), skipped
// the files of the game file's name there that are not the known release.
std::string NotFoundNote(const std::vector<std::string>& looked, const std::vector<std::string>& skipped = {});

// The command line named a file, and there is none at gamePath.
std::string NoFileAtNote(const std::string& gamePath);

// The file at gamePath is no release of the game that this program knows.
std::string NotAcceptedNote(const std::string& gamePath);

// The file at gamePath passed the check but its values could not be read.
std::string UnreadableNote(const std::string& gamePath);

}  // namespace Adjustor
