// The state the screens share, alive for the whole run.
#pragma once

#include <string>

#include "wConsole.h"

namespace Adjustor {

// The path of Main.exe found at start-up; every operation on the game file
// gets it. Set once, never made absolute.
extern std::string GamePath;

// True from an answered edit until a successful save. Only the exit question
// reads it.
extern bool ModifiedFlag;

// The one key list the menus share: each menu fills it anew before it reads
// a key.
extern wConsole::KeySet MenuKeys;

}  // namespace Adjustor
