// Process services the start-up needs from the platform.
#pragma once

#include <string>
#include <vector>

namespace Adjustor {

// Claims the right to be the one running copy of the adjustor for this user,
// and keeps it until the process ends. False when another copy holds it.
bool ClaimSingleInstance();

// The full path of the running executable. Throws when it cannot be found.
std::string OwnExecutablePath();

// The arguments after the program's name, as the program's GBK text. On
// Windows they are read as wide characters from the process's command line,
// so a path with Chinese characters arrives whole whatever the system's ANSI
// code page is; an argument with a character that GBK cannot hold and that
// names no file with a short (8.3) name throws std::runtime_error.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Writes one line of report (given without its end) to standard error. On a
// Windows console it is written as wide characters, so its Chinese text reads
// right in whatever code page the console has when it is written.
void ReportError(const std::string& line);

// Called after an uncaught error has been reported on standard error, and
// after help, the version or a wrong command line was answered. A console
// that was made for this run alone (a Windows program started by
// double-click, or by dropping folders onto it) closes with the process, so
// the text is kept on screen until a key is pressed; from a console or
// terminal the user already had, nothing is waited for.
void KeepErrorReportVisible();

// False, after one line on standard error saying why, when standard output
// is a terminal that cannot show the full-screen menus (TERM=dumb). Output
// that is no terminal gets plain text, which needs nothing of a terminal.
bool TerminalCanShowScreens();

}  // namespace Adjustor
