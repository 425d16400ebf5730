// The settings file: a small UTF-8 text that a person can read and edit and
// that carries the settings from one game file to another. One
// "name = value" line per setting (yes/no for switches, numbers for the
// rest), each below a comment with the menu's line and the allowed values,
// and the correction's line ("correction = yes" when it is in force).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Adjustor {

// The settings of CurrentTable and the correction's state as a settings
// file, in UTF-8, with lineEnd after every line. A setting whose bytes hold a
// value the menus cannot set is written as the game holds it, with a comment
// saying so (a switch holding neither state: its line commented out, as no
// yes or no would give those bytes back); each such setting adds a warning
// (GBK text, one line) to warnings.
std::string ExportText(bool correctionInForce, std::string_view lineEnd, std::vector<std::string>& warnings);

// A settings file's bytes as UTF-8 text (see DecodeSettingsBytes); nothing
// when they are no text.
std::optional<std::string> DecodeSettingsText(std::string_view bytes);

struct SettingsProblem {
  int Line;          // 1-based
  std::string What;  // one line without its end, GBK; what it quotes of the file is made safe to show
};

struct SettingsRead {
  std::vector<SettingsProblem> Problems;  // in the order of their lines
  std::optional<bool> Correction;         // what the correction's line asks; none: no such line
};

// Sets what the UTF-8 text names in CurrentTable, in the menus' order (so
// that Misrel's receiver is checked against the Vardoc receiver the file
// sets). Every line is checked: a line that is neither blank, a comment nor
// "name = value", an unknown or repeated name, a value that is no yes/no
// for a switch, that the number rule refuses or that lies outside the
// setting's range. A number equal to what CurrentTable already holds is kept
// as it is, never refused and never rewritten, so that a file exported from
// a game reads back into it whatever it holds. With any problem
// CurrentTable is left as it was.
SettingsRead ApplySettingsText(std::string_view text);

}  // namespace Adjustor
