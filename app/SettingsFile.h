// The settings file: a small UTF-8 text that a person can read and edit and
// that carries the settings from one game file to another. One
// "name = value" line per setting (yes/no for switches, numbers for the
// rest), each below a comment with the menu's line and the allowed values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Adjustor {

// The settings of CurrentTable as a settings file, in UTF-8.
std::string ExportText();

// A settings file's bytes as text: UTF-8 with or without its byte order mark,
// or UTF-16 (little or big endian) with its mark, becomes UTF-8; anything
// else is taken as it is (the names and values are ASCII in every encoding
// the .ini takes).
std::string DecodeSettingsText(std::string_view bytes);

struct SettingsProblem {
  int Line;          // 1-based
  std::string What;  // one line without its end
};

// Sets what the text names in CurrentTable, in the menus' order (so that
// Misrel's receiver is checked against the Vardoc receiver the file sets).
// Every line is checked: a line that is neither blank, a comment nor
// "name = value", an unknown or repeated name, a value that is no yes/no
// for a switch, that the number rule refuses or that lies outside the
// setting's range. With any problem CurrentTable is left as it was and the
// problems come back in the order of their lines.
std::vector<SettingsProblem> ApplySettingsText(std::string_view text);

}  // namespace Adjustor
