// The settings actions of the command line: show, export, import and restore.
// Each works on the game file without the full-screen session, through the
// same table, rules and careful writes as the menus, and answers on the
// standard streams.
#pragma once

#include "cli/CommandLine.h"

namespace Adjustor {

// Each runs its action for line (the command table's handlers of --show,
// --export, --import and --restore) and returns the exit code: ExitOrderly
// when it was done (or there was nothing to change), ExitFailure when it was
// refused or failed, with the reason on standard error.
int ShowSettings(const CommandLine& line);
int ExportSettings(const CommandLine& line);
int ImportSettings(const CommandLine& line);
int RestoreFromBackup(const CommandLine& line);

// After an option's action, which ended with code: when what it wrote to
// standard output did not all arrive (closed, a full disk, a pipe whose
// reader has gone), says so once on standard error, with the reason, and
// returns ExitUncaught in place of ExitOrderly (a refusal keeps its code).
// Where the action changed the game file, the line says that the change was
// made and only its report was lost.
int CheckStandardOutput(int code);

}  // namespace Adjustor
