// The adjustor application: the run from start-up to the confirmed exit, and
// the state that its screens share.
#pragma once

#include <optional>
#include <string>

#include "wConsole.h"
#include "xData.h"

namespace Adjustor {

// The console title, which also names the running copy for the
// single-instance test.
inline constexpr const char* ConsoleTitle = "Tervaskolmirand Adjustor";

// The path of Main.exe found at start-up; every operation on the game file
// gets it. Set once, never made absolute.
extern std::string GamePath;

// True from an answered edit until a successful save. Only the exit question
// reads it.
extern bool ModifiedFlag;

// The one key list the menus share: each menu fills it anew before it reads
// a key.
extern wConsole::KeySet MenuKeys;

// The whole run: start-up, the main menu, the end. gameArgument, from the
// command line, names the game directory or Main.exe and takes the place of
// the search. Returns the exit code: ExitOrderly for the confirmed exit and a
// second copy, ExitFailure after a failure screen or on a terminal that
// cannot show the screens (CommandLine.h); errors that nothing catches leave
// as exceptions.
int RunAdjustor(const std::optional<std::string>& gameArgument = std::nullopt);

// The seven framed banner lines with the title and the version text.
void ShowBanner();

// The main menu loop; returns when the user has confirmed the exit.
void MainMenu();

// The nested menu of hidden war power, receivers and the special kill.
void WarPowerMenu();

// The page of hints behind key H; returns on 0, Backspace or Esc.
void ShowTipsPage();

// The save refuses a table whose receiving officers clash: Oskett's receiver
// (positions 19/20) equal to Vardoc's (13) or to Misrel's (13 + 15), or
// Misrel's receiver beyond 255.
bool ReceiversCollide(const xData::ParameterTable& table);

}  // namespace Adjustor
