// The adjustor's run from start-up to the confirmed exit.
#pragma once

#include <optional>
#include <string>

#include "Program.h"

namespace Adjustor {

// The whole run: start-up, the main menu, the end. gameArgument, from the
// command line, names the game directory or Main.exe and takes the place of
// the search. Returns the exit code: ExitOrderly for the confirmed exit and a
// second copy, ExitFailure after a failure screen or on a terminal that
// cannot show the screens (Program.h); errors that nothing catches leave
// as exceptions.
int RunAdjustor(const std::optional<std::string>& gameArgument = std::nullopt);

}  // namespace Adjustor
