// The program's command line: an optional game directory (or the game file
// itself) and the options of the command table (CommandTable.h), read into
// one CommandLine; the usage text that the same table gives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Program.h"

namespace Adjustor {

struct CommandEntry;

// What the command line asks for: the full-screen run (no action), the
// action of the command table's row it matched, or nothing but the usage (a
// wrong command line: Problem is set).
struct CommandLine {
  // The row of the action asked for (CommandTable.h); none: the full-screen
  // run.
  const CommandEntry* Command = nullptr;
  // The argument that names the game directory or Main.exe; none: search.
  std::optional<std::string> GameArgument;
  // For a wrong command line: what was wrong, one line of GBK text without
  // its end; empty for a right one.
  std::string Problem;
  // For --export and --import: the settings file ("-" is standard output).
  std::string SettingsFile;
  // --dry-run: show the changes, write nothing (--import and --restore).
  bool DryRun = false;
  // For --import: show the changes and write them only when the player
  // answers Y (a settings file dropped onto the program).
  bool Confirm = false;
};

// The arguments after the program's name. Options and the operand may come
// in any order; "--" ends the options, so a path that begins with "-" can
// follow it. The file of --export and --import is the argument right after
// the option, whatever it looks like. With slashOptions (Windows) every
// option may also be written with a slash for its dashes ("/show", "/h"), in
// any letter case, "/?" asks for help, and any other argument that reads like
// a slash option ("/x": a slash, then letters, digits, "-" or "?") is a wrong
// command line, not a game path.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, bool slashOptions = false);

// A settings file dropped onto the program (its only argument, a file whose
// first line is the one every export begins with) becomes an import into
// the game found as usual, confirmed by the player. Any other line is left
// as it is.
void RecogniseDroppedSettingsFile(CommandLine& line);


// The usage text for the help (and, after the problem, for a misuse), made
// from the command table: the forms, each option with its one example, and
// where the files, the lock, the search order and the exit codes are told.
// forWindows: the Windows text (slash forms, Windows paths, Chinese first,
// README.txt); else the POSIX one (the manual page).
std::string UsageText(bool forWindows = false);

// The line printed for -V/--version, from the program's own version text.
std::string VersionLine(const std::string& versionText);

}  // namespace Adjustor
