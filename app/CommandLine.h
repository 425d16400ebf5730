// The program's command line: an optional game directory (or the game file
// itself), help and version, the settings actions (show, export, import,
// restore), and the usage text that explains them.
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

enum class Request { Run, Help, Version, Misuse, Show, Export, Import, Restore };

struct CommandLine {
  Request What = Request::Run;
  // The argument that names the game directory or Main.exe; none: search.
  std::optional<std::string> GameArgument;
  // For Misuse: what was wrong, one line without its end.
  std::string Problem;
  // For Export and Import: the settings file ("-" is standard output).
  std::string SettingsFile;
  // For Import and Restore: show the changes, write nothing.
  bool DryRun = false;
  // For Import: show the changes and write them only when the player
  // answers Y (a settings file dropped onto the program).
  bool Confirm = false;
};

// The arguments after the program's name. Options and the operand may come
// in any order; "--" ends the options, so a path that begins with "-" can
// follow it. The file of --export and --import is the argument right after
// the option, whatever it looks like. With slashOptions the settings options
// may also be written "/show", "/export", "/import", "/restore" and
// "/dry-run", in any letter case, and "/?" asks for help (Windows, where no
// file name can hold a "?").
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, bool slashOptions = false);

// A settings file dropped onto the program (its only argument, a file whose
// first line is the one every export begins with) becomes an import into
// the game found as usual, confirmed by the player. Any other line is left
// as it is.
void RecogniseDroppedSettingsFile(CommandLine& line);

// The usage text for -h/--help (and, after the problem, for a misuse).
std::string UsageText();

// The line printed for -V/--version, from the program's own version text.
std::string VersionLine(const std::string& versionText);

}  // namespace Adjustor
