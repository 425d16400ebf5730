// The program's command line: an optional game directory (or the game file
// itself), help and version, and the usage text that explains them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Adjustor {

// Exit codes: an orderly end (the confirmed exit, a second copy, help and
// version), an error that nothing caught, and a failure the user can act on
// (no game file, not the known release, unreadable, a wrong command line).
inline constexpr int ExitOrderly = 0;
inline constexpr int ExitUncaught = 1;
inline constexpr int ExitFailure = 2;

enum class Request { Run, Help, Version, Misuse };

struct CommandLine {
  Request What = Request::Run;
  // The argument that names the game directory or Main.exe; none: search.
  std::optional<std::string> GameArgument;
  // For Misuse: what was wrong, one line without its end.
  std::string Problem;
};

// The arguments after the program's name. Options come first; "--" ends
// them, so a path that begins with "-" can follow it. With slashHelp, "/?"
// before the end of options asks for help too (Windows, where no file name
// can hold a "?").
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, bool slashHelp = false);

// The usage text for -h/--help (and, after the problem, for a misuse).
std::string UsageText();

// The line printed for -V/--version, from the program's own version text.
std::string VersionLine(const std::string& versionText);

}  // namespace Adjustor
