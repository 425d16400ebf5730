// Process services the start-up needs from the platform.
#pragma once

#include <string>
#include <vector>

#include "Program.h"

namespace Adjustor {

// Claims the right to be the one running copy of the adjustor for this user,
// and keeps it until the process ends. False when another copy holds it.
bool ClaimSingleInstance();

// True when another process of this user holds the single-instance claim:
// the adjustor's menus are open. Claims nothing and says nothing; where the
// claim cannot be tested, false.
bool MenusAreOpen();

// The full path of the running executable. Throws when it cannot be found.
std::string OwnExecutablePath();

// The arguments after the program's name, as the program's GBK text. On
// Windows they are read as wide characters from the process's command line,
// so a path with Chinese characters arrives whole whatever the system's ANSI
// code page is; an argument with a character that GBK cannot hold and that
// names no file with a short (8.3) name throws std::runtime_error.
// Windows reads "\"" inside quotes as a quote that belongs to the argument,
// so "C:\游戏\" (as Explorer's "copy as path" and the console's completion
// of a folder write it) would arrive as C:\游戏" and take the rest of the line
// with it. The arguments are read with every such backslash before a closing
// quote (one that ends the argument: a blank or the line's end follows)
// taken as the folder's own.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The command line with the backslash of such a quoted folder doubled, so
// that the system's splitting reads it as the folder's and the quote as the
// end of the argument (Windows).
std::wstring ClosedQuotedFolders(const std::wstring& commandLine);

// Whether standard output was closed when the program started (">&-" on
// POSIX): it is held open on /dev/null, so the screens are discarded and the
// run goes on, while the settings options report their output as lost.
// Windows: false; there a missing standard output fails its writes itself.
bool StandardOutputClosedAtStart();

// Whether options may also be written with a slash ("/show", "/?"), as on
// Windows. A POSIX path may begin with a slash, so there they cannot.
extern const bool SlashOptions;

// Where the single-instance lock lies on POSIX, as the desktop keeps such
// things: in the first of these that is a directory of the user's own that
// no one else can write: $XDG_RUNTIME_DIR, then RuntimeDirectoryBase + UID,
// then the home's CacheLockDirectory (made 0700 where missing). Its name is
// ConsoleTitle + ".lock".
inline constexpr const char* RuntimeDirectoryBase = "/run/user/";
inline constexpr const char* CacheLockDirectory = ".cache/tervas-adjustor";

// Called after an uncaught error has been reported on standard error, after
// help, the version or a wrong command line was answered, and after the note
// that follows a failure screen. A console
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
