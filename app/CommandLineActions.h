// The settings actions of the command line: show, export, import and restore.
// Each works on the game file without the full-screen session, through the
// same table, rules and careful writes as the menus, and answers on the
// standard streams.
#pragma once

#include "CommandLine.h"

namespace Adjustor {

// Runs line's action (Show, Export, Import or Restore) and returns the exit
// code: ExitOrderly when it was done (or there was nothing to change),
// ExitFailure when it was refused or failed, with the reason on standard
// error.
int RunSettingsAction(const CommandLine& line);

}  // namespace Adjustor
