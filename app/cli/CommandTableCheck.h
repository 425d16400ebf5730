// The checks of the command table, run when it compiles: every option has
// forms of its own (also where a slash stands for the dashes and letter case
// is ignored), every action its own handler, every flag its own member and
// actions to go with, each of which shows the flag in its synopsis. A row
// that breaks one stops the build, and the compiler's "required from" note
// names the row by its long form (CommandIsSound<Table, Index, Option>, the
// Option given as OptionName{"--show"}); of two rows that share something,
// the later one.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

#include "cli/CommandTable.h"

namespace Adjustor {

// An option's long form as a template argument, so that the compiler's note
// shows it.
struct OptionName {
  char Text[24]{};
  constexpr explicit OptionName(std::string_view name) {
    for (std::size_t index = 0; index < name.size() && index + 1 < std::size(Text); ++index) Text[index] = name[index];
  }
};

constexpr bool IsOptionCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// "--name" (lower-case letters, digits, '-') and, when there is one, "-x"
// (one letter): the forms the parser and the slash forms expect.
constexpr bool HasPlainForms(const CommandEntry& entry) {
  if (entry.Long.size() < 3 || !entry.Long.starts_with("--") || entry.Long[2] == '-') return false;
  for (const char c : entry.Long) {
    if (!IsOptionCharacter(c)) return false;
  }
  if (entry.Short.empty()) return true;
  const char letter = entry.Short.size() == 2 ? entry.Short[1] : '\0';
  return entry.Short[0] == '-' && ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'));
}

// A form without its dashes, as a slash option names it ("/Show" is
// "--show"): letter case aside.
constexpr bool SameSlashName(std::string_view a, std::string_view b) {
  a.remove_prefix(a.find_first_not_of('-') == std::string_view::npos ? a.size() : a.find_first_not_of('-'));
  b.remove_prefix(b.find_first_not_of('-') == std::string_view::npos ? b.size() : b.find_first_not_of('-'));
  if (a.empty() || a.size() != b.size()) return false;
  for (std::size_t index = 0; index < a.size(); ++index) {
    const char x = a[index] >= 'A' && a[index] <= 'Z' ? static_cast<char>(a[index] - 'A' + 'a') : a[index];
    const char y = b[index] >= 'A' && b[index] <= 'Z' ? static_cast<char>(b[index] - 'A' + 'a') : b[index];
    if (x != y) return false;
  }
  return true;
}

template <const auto& Table>
constexpr bool FormIsOwn(std::size_t index) {
  const CommandEntry& entry = Table[index];
  for (std::size_t other = 0; other < index; ++other) {
    for (const std::string_view form : {entry.Long, entry.Short}) {
      if (SameSlashName(form, Table[other].Long) || SameSlashName(form, Table[other].Short)) return false;
    }
  }
  return true;
}

template <const auto& Table>
constexpr bool HandlerIsOwn(std::size_t index) {
  for (std::size_t other = 0; other < index; ++other) {
    if (Table[other].Handler == Table[index].Handler) return false;
  }
  return true;
}

template <const auto& Table>
constexpr bool FlagIsOwn(std::size_t index) {
  for (std::size_t other = 0; other < index; ++other) {
    if (Table[other].Flag == Table[index].Flag) return false;
  }
  return true;
}

// Every action the flag names is an action row of the table, and it names
// at least one.
template <const auto& Table>
constexpr bool CompanionsAreActions(const CommandEntry& flag) {
  bool ended = false;
  for (std::size_t index = 0; index < MaxCompanions; ++index) {
    if (flag.GoesWith[index].empty()) {
      ended = true;
      continue;
    }
    bool found = false;
    for (const CommandEntry& action : Table) {
      found = found || (action.Handler != nullptr && action.Long == flag.GoesWith[index]);
    }
    if (ended || !found) return false;
  }
  return !flag.GoesWith[0].empty();
}

// "[--dry-run]" in "[GAME] [--dry-run]".
constexpr bool ShowsFlag(std::string_view synopsis, std::string_view flag) {
  for (std::size_t at = synopsis.find(flag); at != std::string_view::npos; at = synopsis.find(flag, at + 1)) {
    if (at > 0 && synopsis[at - 1] == '[' && at + flag.size() < synopsis.size() && synopsis[at + flag.size()] == ']') {
      return true;
    }
  }
  return false;
}

constexpr bool Accompanies(const CommandEntry& flag, std::string_view action) {
  for (std::size_t index = 0; index < MaxCompanions; ++index) {
    if (!flag.GoesWith[index].empty() && flag.GoesWith[index] == action) return true;
  }
  return false;
}

// An action's synopsis shows exactly the flags that may go with it.
template <const auto& Table>
constexpr bool SynopsisShowsItsFlags(const CommandEntry& action) {
  for (const CommandEntry& flag : Table) {
    if (flag.Flag != nullptr && ShowsFlag(action.Synopsis, flag.Long) != Accompanies(flag, action.Long)) return false;
  }
  return true;
}

template <const auto& Table, std::size_t Index, OptionName Option = OptionName(Table[Index].Long)>
constexpr bool CommandIsSound() {
  constexpr const CommandEntry& entry = Table[Index];
  static_assert(HasPlainForms(entry), "an option's forms are not --name (a-z, 0-9, -) and, if any, -x (one letter)");
  static_assert(FormIsOwn<Table>(Index),
                "two options share a long or short form (letter case aside, as slash forms are read on Windows)");
  static_assert((entry.Handler == nullptr) != (entry.Flag == nullptr),
                "a row is both an action (a handler) and a flag (a member it sets), or neither");
  if constexpr (entry.Handler != nullptr) {
    static_assert(HandlerIsOwn<Table>(Index), "two actions share a handler");
    static_assert(entry.GoesWith[0].empty(), "an action names actions to go with; only a flag does");
    static_assert(SynopsisShowsItsFlags<Table>(entry),
                  "an action's synopsis shows a flag that may not go with it, or leaves out one that may");
  } else {
    static_assert(FlagIsOwn<Table>(Index), "two flags set the same member of the command line");
    static_assert(entry.Operand.empty() && !entry.Overrides, "a flag takes no FILE and overrides nothing");
    static_assert(CompanionsAreActions<Table>(entry),
                  "a flag goes with no action, or names one that is no action of the table");
  }
  return true;
}

template <const auto& Table, std::size_t... Index>
constexpr bool CommandsAreSound(std::index_sequence<Index...>) {
  return (CommandIsSound<Table, Index>() && ...);
}

// True when every row of Table is sound; a fault stops the build instead.
template <const auto& Table>
constexpr bool CommandTableIsSound() {
  return CommandsAreSound<Table>(std::make_index_sequence<std::size(Table)>{});
}

}  // namespace Adjustor
