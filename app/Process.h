// Process services the start-up needs from the platform.
#pragma once

#include <string>

namespace Adjustor {

// Claims the right to be the one running copy of the adjustor for this user,
// and keeps it until the process ends. False when another copy holds it.
bool ClaimSingleInstance();

// The full path of the running executable. Throws when it cannot be found.
std::string OwnExecutablePath();

// Called after an uncaught error has been reported on standard error. A
// console that was made for this run alone (a Windows program started by
// double-click) closes with the process, so the report is kept on screen until
// a key is pressed; from a console or terminal the user already had, nothing
// is waited for.
void KeepErrorReportVisible();

// False, after one line on standard error saying why, when standard output
// is a terminal that cannot show the full-screen menus (TERM=dumb). Output
// that is no terminal gets plain text, which needs nothing of a terminal.
bool TerminalCanShowScreens();

}  // namespace Adjustor
