// The settings file: a small UTF-8 text that a person can read and edit and
// that carries the settings from one game file to another. One
// "name = value" line per setting (yes/no for switches, numbers for the
// rest), each below a comment with the menu's line and the allowed values,
// and the correction's line ("correction = yes" when it is in force).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/GameRules.h"
#include "xData.h"

namespace Adjustor {

// The settings of CurrentTable and the correction's 13 bytes as a settings
// file, in UTF-8, with lineEnd after every line. Its second line carries the
// fingerprint of those 36 bytes ("# fingerprint: xxxx-xxxx-xxxx", the same in
// every language). Every state travels: a setting whose bytes hold what the
// menus cannot write keeps its value line when the menus could write that
// value (commented out otherwise) and adds a "patch_byte_N = V" line for
// each byte that line would not give; a correction not in force adds
// "correction_bytes = ..." with its 13 bytes as they are. Each such setting,
// and a correction partly applied, adds a warning (GBK text, one line) to
// warnings.
std::string ExportText(const xData::CorrectionState& correction, std::string_view lineEnd,
                       std::vector<std::string>& warnings);

// The line that carries a file's fingerprint, and its start.
inline constexpr std::string_view FingerprintLineStart = "# fingerprint: ";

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
  std::optional<xData::CorrectionState> CorrectionBytes;  // the "correction_bytes" line: the 13 bytes as they are
  std::optional<std::uint64_t> HeaderFingerprint;  // the fingerprint line's, when the file has one
  bool HeaderDamaged = false;  // a fingerprint line holding no fingerprint: the file was edited
  // The 36 bytes the lines give by themselves, whatever game they go into:
  // when every patch point is set by a line and the correction's bytes are
  // fixed ("correction = yes", or its bytes line). An export's lines give
  // its header's fingerprint until it is edited.
  std::optional<RuleBytes> Given;
  std::vector<std::string_view> NamesSet;  // the settings the file sets, by name
};

// Sets what the UTF-8 text names in CurrentTable, in the menus' order (so
// that Misrel's receiver is checked against the Vardoc receiver the file
// sets). Every line is checked: a line that is neither blank, a comment nor
// "name = value", an unknown or repeated name, a value that is no yes/no
// for a switch, that the number rule refuses or that lies outside the
// setting's range; "patch_byte_N" (N 1 to 23) takes a number 0-255 and puts
// that byte in as it is, after every value line; "correction_bytes" takes 13
// such numbers, and must agree with a correction line beside it (its first
// byte in force exactly when the line says yes). A number equal to what
// CurrentTable already holds is never refused (outside the range it is kept
// as it is), so that a file exported from a game reads back into it whatever
// it holds. With any problem CurrentTable is left as it was.
SettingsRead ApplySettingsText(std::string_view text);

}  // namespace Adjustor
