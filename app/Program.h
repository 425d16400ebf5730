// What names the program and how it ends: its command name, the console
// title that also names the running copy, and the exit codes of every mode.
#pragma once

namespace Adjustor {

// The command's name, as the help, the version line and every report on
// standard error begin with it.
inline constexpr const char* ProgramName = "tervas-adjustor";

// The console title, which also names the running copy for the
// single-instance test (and the lock file on POSIX).
inline constexpr const char* ConsoleTitle = "Tervaskolmirand Adjustor";

// Exit codes: an orderly end (the confirmed exit, a second copy, help and
// version, a settings action done), an error that nothing caught, and a
// failure the user can act on (no game file, not the known release,
// unreadable, a wrong command line, a refused settings action).
inline constexpr int ExitOrderly = 0;
inline constexpr int ExitUncaught = 1;
inline constexpr int ExitFailure = 2;
// A settings import that was done, but after which the game still differs
// from the exporter's (a state the file could not carry), listed on standard
// output.
inline constexpr int ExitStillDiffer = 3;

}  // namespace Adjustor
