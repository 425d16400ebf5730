// The adjustor's run from start-up to the confirmed exit.
#pragma once

#include <optional>
#include <string>

namespace Adjustor {

// The console title, which also names the running copy for the
// single-instance test.
inline constexpr const char* ConsoleTitle = "Tervaskolmirand Adjustor";

// The whole run: start-up, the main menu, the end. gameArgument, from the
// command line, names the game directory or Main.exe and takes the place of
// the search. Returns the exit code: ExitOrderly for the confirmed exit and a
// second copy, ExitFailure after a failure screen or on a terminal that
// cannot show the screens (CommandLine.h); errors that nothing catches leave
// as exceptions.
int RunAdjustor(const std::optional<std::string>& gameArgument = std::nullopt);

}  // namespace Adjustor
