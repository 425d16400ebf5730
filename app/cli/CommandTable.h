// The one table of the command line's options: each row gives the option's
// forms, what it does when given (an action with its handler, or a flag of
// the command line and the actions it may go with) and its lines of help.
// The parser, the dispatch and the usage text all read it; the command line
// holds the row it matched, so a row runs only its own handler.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "cli/CommandLine.h"

namespace Adjustor {

using CommandHandler = int (*)(const CommandLine& line);

// The most actions a flag may go with.
constexpr std::size_t MaxCompanions = 4;

struct CommandEntry {
  std::string_view Short;    // "-h"; empty: none
  std::string_view Long;     // "--help"
  std::string_view Operand;  // "FILE": the next argument is its file; empty: none
  CommandHandler Handler;    // for an action: what runs it; else nullptr
  bool CommandLine::*Flag;   // for a flag: the member it sets; else nullptr
  // For a flag: the long forms of the actions it may go with, in the order
  // the misuse names them; the rest empty.
  std::array<std::string_view, MaxCompanions> GoesWith;
  bool Overrides;              // given anywhere, only it is done (help)
  std::string_view SlashAlias;  // one more form where options take a slash: "/?"
  std::string_view Synopsis;  // after the option in its usage form: "[GAME]"
  std::string_view Help;      // what it does; lines of at most 60 columns
  std::string_view HelpChinese;
  std::string_view Example;  // its arguments in one example, after the program's name
};

// Every option, in the order the usage lists them.
std::span<const CommandEntry> CommandEntries();

// The row whose long form is longForm ("--import"), or none.
const CommandEntry* CommandNamed(std::string_view longForm);

// Runs what line asks for and returns the exit code: the action's handler,
// runScreens (the full-screen run, which the program's entry owns) for no
// action, the usage on standard error (exit 2) for a wrong command line.
// After an action, a standard output that lost what was written to it is an
// error (CheckStandardOutput).
int RunCommandLine(const CommandLine& line, CommandHandler runScreens);

}  // namespace Adjustor
