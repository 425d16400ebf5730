// The one table of the command line's options: each row gives the option's
// forms, what it does when given (an action with its handler, or a flag of
// the command line) and its lines of help. The parser, the dispatch and the
// usage text all read it.
#pragma once

#include <span>
#include <string_view>

#include "cli/CommandLine.h"

namespace Adjustor {

using CommandHandler = int (*)(const CommandLine& line);

struct CommandEntry {
  std::string_view Short;    // "-h"; empty: none
  std::string_view Long;     // "--help"
  std::string_view Operand;  // "FILE": the next argument is its file; empty: none
  Request What;              // the action; Request::Run for a flag
  bool CommandLine::*Flag;   // for a flag: the member it sets; else nullptr
  CommandHandler Handler;    // for an action: what runs it; else nullptr
  std::string_view Synopsis;  // after the option in its usage form: "[GAME]"
  std::string_view Help;      // what it does; lines of at most 60 columns
  std::string_view HelpChinese;
  std::string_view Example;  // its arguments in one example, after the program's name
};

// Every option, in the order the usage lists them.
std::span<const CommandEntry> CommandEntries();

// Runs what line asks for and returns the exit code: the action's handler,
// runScreens (the full-screen run, which the program's entry owns) for no
// action, the usage on standard error (exit 2) for a wrong command line.
// After an action, a standard output that lost what was written to it is an
// error (CheckStandardOutput).
int RunCommandLine(const CommandLine& line, CommandHandler runScreens);

}  // namespace Adjustor
