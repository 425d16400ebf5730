// Writing and reading settings files.
#include "cli/SettingsFile.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "cli/Messages.h"
#include "cli/SettingLabels.h"
#include "cli/SettingsText.h"
#include "platform/PlainText.h"
#include "settings/NumberRule.h"
#include "settings/SettingsModel.h"
#include "xData.h"

namespace Adjustor {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return lower;
}

// The line that carries the correction's 13 bytes as they are.
constexpr std::string_view CorrectionBytesName = "correction_bytes";

// A part of the file quoted in a message: safe for any terminal, in GBK.
std::string Quoted(std::string_view utf8) { return Utf8ToGbk(SafeText(utf8)); }

// One "name = value" line that names a known setting once.
struct Assignment {
  int Line;
  std::string Text;  // the value as written
  std::int32_t Value;
};

// A switch's value: 1 for yes, 0 for no.
std::optional<std::int32_t> SwitchWord(std::string_view text) {
  const std::string word = Lower(text);
  if (word == "yes") return 1;
  if (word == "no") return 0;
  return std::nullopt;
}

// The number of single-character edits that make a into b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The valid names close to an unknown one: each one close enough to be what
// was meant (at most a third of its letters wrong) or that contains it,
// closest first; a name in the table comes before an equally close later one.
std::vector<std::string> CloseNames(std::string_view name) {
  if (name.empty() || name.size() > 64) return {};
  const std::string lower = Lower(name);
  std::vector<std::pair<std::size_t, std::string>> close;
  const auto consider = [&](std::string_view candidate) {
    std::size_t distance = EditDistance(lower, candidate);
    if (lower.size() >= 4 && candidate.find(lower) != std::string_view::npos) distance = std::min(distance, candidate.size() / 3);
    if (distance <= std::max<std::size_t>(1, candidate.size() / 3)) close.emplace_back(distance, candidate);
  };
  for (const Setting& setting : AllSettings()) consider(setting.Name);
  consider(CorrectionName);
  consider(CorrectionBytesName);
  std::stable_sort(close.begin(), close.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  // The byte lines are named as one family rather than 23 look-alikes.
  if (lower.starts_with("patch_byte") || lower.starts_with("patch byte")) {
    names.push_back(RuleByteName(0) + "..." + RuleByteName(static_cast<std::size_t>(xData::PatchPointCount) - 1));
  }
  for (const auto& [distance, candidate] : close) names.push_back(candidate);
  return names;
}

// "a", "a or b", "a, b or c" in the player's language.
std::string OneOf(const std::vector<std::string>& names) {
  std::string list = names.front();
  for (std::size_t index = 1; index + 1 < names.size(); ++index) list += Say(Message::ListSeparator) + names[index];
  return names.size() == 1 ? list : Say(Message::WordOr, {list, names.back()});
}

// The numbers a setting takes as CurrentTable stands, "5-95".
std::string AllowedNumbers(const Setting& setting) {
  const NumberRange range = SettingRange(setting, xData::CurrentTable);
  return std::to_string(range.Low) + "-" + std::to_string(range.High);
}

std::string CommentLine(const std::string& gbk, std::string_view lineEnd) { return "# " + GbkToUtf8(gbk) + std::string(lineEnd); }

// A text of several lines ('\n' between them) as comment lines.
std::string CommentLines(const std::string& gbk, std::string_view lineEnd) {
  std::string text;
  for (std::size_t start = 0; start < gbk.size();) {
    std::size_t end = gbk.find('\n', start);
    if (end == std::string::npos) end = gbk.size();
    text += CommentLine(gbk.substr(start, end - start), lineEnd);
    start = end + 1;
  }
  return text;
}

// The position a "patch_byte_N" line names, or 0.
int PatchByteLine(std::string_view name) {
  constexpr std::string_view Prefix = "patch_byte_";
  if (!name.starts_with(Prefix) || name.size() > Prefix.size() + 2) return 0;
  int position = 0;
  for (const char c : name.substr(Prefix.size())) {
    if (c < '0' || c > '9') return 0;
    position = position * 10 + (c - '0');
  }
  if (name[Prefix.size()] == '0' || position < 1 || position > xData::PatchPointCount) return 0;
  return position;
}

// Thirteen numbers 0-255 between blanks or commas, or nothing.
std::optional<xData::CorrectionState> CorrectionBytesOf(std::string_view text) {
  xData::CorrectionState state{};
  std::size_t count = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \t,", start), text.size());
    if (end > start) {
      const std::optional<std::int32_t> number = ReadNumber(text.substr(start, end - start));
      if (!number || *number < 0 || *number > 255 || count == state.size()) return std::nullopt;
      state[count++] = static_cast<std::uint8_t>(*number);
    }
    start = end + 1;
  }
  if (count != state.size()) return std::nullopt;
  return state;
}

}  // namespace

std::string ExportText(const xData::CorrectionState& correction, std::string_view lineEnd,
                       std::vector<std::string>& warnings) {
  const xData::ParameterTable& table = xData::CurrentTable;
  std::string text = std::string(SettingsFirstLine) + std::string(lineEnd);
  text += std::string(FingerprintLineStart) + FingerprintText(FingerprintOf(RuleBytesOf(table, correction))) +
          std::string(lineEnd);
  const std::string header = Say(Message::ExportHeader);
  text += CommentLines(header, lineEnd);
  const auto correctionLine = [&] {
    const std::array<std::uint8_t, 3> toggle = {correction[0], correction[1], correction[2]};
    const CorrectionReading reading = ReadCorrection(correction);
    std::string shown = CorrectionTitle() + " " + std::string(CorrectionLabel()) + CorrectionValue(toggle);
    if (reading.Standing == CorrectionStanding::Partly) {
      // Appended piece by piece: a chain of temporaries here is misread by
      // the release builds' compiler as overlapping copies.
      shown += ' ';
      shown += Say(Message::PartlyApplied, {std::to_string(reading.AppliedBytes)});
      warnings.push_back(Say(Message::PartlyAppliedWarning, {std::to_string(reading.AppliedBytes)}));
    }
    text += std::string(lineEnd) + CommentLine(shown + "  " + Say(Message::Allowed, {"yes/no"}), lineEnd) +
            AssignmentLine(CorrectionName, CorrectionInForce(toggle) ? "yes" : "no", lineEnd);
    // "yes" gives every byte; what "no" gives depends on the importing
    // game's backup, so the bytes themselves travel.
    if (reading.Standing != CorrectionStanding::InForce) {
      std::string bytes;
      for (const std::uint8_t byte : correction) {
        if (!bytes.empty()) bytes += ' ';
        bytes += std::to_string(byte);
      }
      text += CommentLine(Say(Message::CorrectionBytesComment), lineEnd) +
              AssignmentLine(CorrectionBytesName, bytes, lineEnd);
    }
  };
  // The correction's line closes the settings of its own menu, as its row
  // comes after them there.
  const std::string correctionTitle = CorrectionTitle();
  bool correctionWritten = false;
  bool inCorrectionMenu = false;
  for (const Setting& setting : AllSettings()) {
    const std::string title = TitleOf(setting);
    if (inCorrectionMenu && title != correctionTitle && !correctionWritten) {
      correctionLine();
      correctionWritten = true;
    }
    inCorrectionMenu = title == correctionTitle;
    text += std::string(lineEnd) +
            CommentLine(title + " " + std::string(LabelOf(setting)) + ShownValueOf(setting, table).Text + "  " +
                            Say(Message::Allowed, {RangeText(setting, Say(Message::RangeTo))}),
                        lineEnd);
    const std::string value = FileValueText(setting, table);
    if (IsUsualForm(setting, table)) {
      text += AssignmentLine(setting.Name, value, lineEnd);
      continue;
    }
    // A value line the menus could write, when there is one, and the bytes
    // it would not give as they are.
    const NumberRange range = SettingRange(setting, table);
    const int number = SettingValue(setting, table);
    const bool valueLine = number >= range.Low && number <= range.High;
    xData::ParameterTable stored = table;
    if (valueLine) StoreSetting(setting, stored, number);
    if (IsSwitch(setting)) {
      warnings.push_back(Say(Message::UnusualSwitch, {setting.Name}));
      text += CommentLines(Say(Message::UnusualSwitchComment), lineEnd);
    } else if (valueLine) {
      // A value the menus can set, kept in bytes of another form.
      warnings.push_back(Say(Message::UnusualBytes, {setting.Name}));
      text += CommentLines(Say(Message::UnusualSwitchComment), lineEnd);
    } else {
      warnings.push_back(Say(Message::UnusualValue, {setting.Name, value}));
      text += CommentLines(Say(Message::UnusualValueComment), lineEnd);
    }
    text += (valueLine ? "" : "# ") + AssignmentLine(setting.Name, value, lineEnd);
    const KeptPoints kept = PatchPointsOf(setting);
    for (std::size_t index = 0; index < kept.Count; ++index) {
      const int position = kept.Positions[index];
      const std::uint8_t byte = xData::At(table, position).Value;
      if (valueLine && xData::At(stored, position).Value == byte) continue;
      text += AssignmentLine(RuleByteName(static_cast<std::size_t>(position - 1)), std::to_string(byte), lineEnd);
    }
  }
  if (!correctionWritten) correctionLine();
  return text;
}

std::optional<std::string> DecodeSettingsText(std::string_view bytes) { return DecodeSettingsBytes(bytes, GbkToUtf8); }

namespace {

// The fingerprint of the file's first fingerprint line, when it has one;
// damaged when that line holds none (an export's always does).
std::optional<std::uint64_t> HeaderFingerprint(std::string_view text, bool& damaged) {
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (line.ends_with(' ') || line.ends_with('\t')) line.remove_suffix(1);  // as after any value
    if (line.starts_with(FingerprintLineStart)) {
      const std::optional<std::uint64_t> fingerprint = ParseFingerprint(line.substr(FingerprintLineStart.size()));
      damaged = !fingerprint;
      return fingerprint;
    }
    start = end + 1;
  }
  return std::nullopt;
}

// The 36 bytes that the value lines, the byte lines and the correction give
// by themselves, or nothing when some byte depends on the game they go into.
std::optional<RuleBytes> GivenBytes(const std::map<const Setting*, Assignment>& assignments,
                                    const std::map<int, std::uint8_t>& patchBytes,
                                    const std::optional<xData::CorrectionState>& correction) {
  if (!correction) return std::nullopt;
  xData::ParameterTable table{};
  for (std::size_t index = 0; index < table.size(); ++index) {
    table[index] = {xData::PatchPointTable[index].Offset, xData::PatchPointTable[index].Value};
  }
  std::vector<bool> given(table.size() + 1, false);
  for (const Setting& setting : AllSettings()) {
    const auto found = assignments.find(&setting);
    if (found == assignments.end()) continue;
    StoreSetting(setting, table, found->second.Value);
    const KeptPoints kept = PatchPointsOf(setting);
    for (std::size_t index = 0; index < kept.Count; ++index) given[kept.Positions[index]] = true;
  }
  for (const auto& [position, byte] : patchBytes) {
    xData::At(table, position).Value = byte;
    given[position] = true;
  }
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    if (!given[position]) return std::nullopt;
  }
  return RuleBytesOf(table, *correction);
}

}  // namespace

SettingsRead ApplySettingsText(std::string_view text) {
  SettingsRead read;
  std::vector<SettingsProblem>& problems = read.Problems;
  std::map<const Setting*, Assignment> assignments;
  std::map<int, std::uint8_t> patchBytes;
  std::map<int, int> patchByteLines;
  int correctionLine = 0;
  int correctionBytesLine = 0;
  read.HeaderFingerprint = HeaderFingerprint(text, read.HeaderDamaged);

  for (const SettingsLine& line : SplitSettingsLines(text)) {
    if (line.Malformed) {
      problems.push_back({line.Number, Say(Message::LineMalformed)});
      continue;
    }
    if (!line.Assignment) continue;
    const std::string name = Quoted(line.Name);
    const std::string value = Quoted(line.Value);
    if (line.Name == CorrectionName) {
      if (correctionLine != 0) {
        problems.push_back({line.Number, Say(Message::NameRepeated, {name, std::to_string(correctionLine)})});
        continue;
      }
      correctionLine = line.Number;
      if (const std::optional<std::int32_t> word = SwitchWord(line.Value)) {
        read.Correction = *word != 0;
      } else {
        problems.push_back({line.Number, Say(Message::NotYesOrNo, {name, value})});
      }
      continue;
    }
    if (line.Name == CorrectionBytesName) {
      if (correctionBytesLine != 0) {
        problems.push_back({line.Number, Say(Message::NameRepeated, {name, std::to_string(correctionBytesLine)})});
        continue;
      }
      correctionBytesLine = line.Number;
      read.CorrectionBytes = CorrectionBytesOf(line.Value);
      if (!read.CorrectionBytes) problems.push_back({line.Number, Say(Message::CorrectionBytesWrong, {value})});
      continue;
    }
    if (const int position = PatchByteLine(line.Name); position != 0) {
      if (const auto first = patchByteLines.find(position); first != patchByteLines.end()) {
        problems.push_back({line.Number, Say(Message::NameRepeated, {name, std::to_string(first->second)})});
        continue;
      }
      patchByteLines[position] = line.Number;
      const std::optional<std::int32_t> number = ReadNumber(line.Value);
      if (!number) {
        problems.push_back({line.Number, Say(Message::NotANumber, {name, value, "0-255"})});
      } else if (*number < 0 || *number > 255) {
        problems.push_back({line.Number, Say(Message::OutOfRange, {name, value, "0-255"})});
      } else {
        patchBytes[position] = static_cast<std::uint8_t>(*number);
      }
      continue;
    }
    const Setting* setting = FindSetting(line.Name);
    if (setting == nullptr) {
      const std::vector<std::string> close = CloseNames(line.Name);
      problems.push_back({line.Number, !close.empty() ? Say(Message::NameUnknownSuggest, {name, OneOf(close)})
                                                      : Say(Message::NameUnknown, {name})});
      continue;
    }
    if (const auto first = assignments.find(setting); first != assignments.end()) {
      problems.push_back({line.Number, Say(Message::NameRepeated, {name, std::to_string(first->second.Line)})});
      continue;
    }
    if (IsSwitch(*setting)) {
      const std::optional<std::int32_t> word = SwitchWord(line.Value);
      if (!word) {
        problems.push_back({line.Number, Say(Message::NotYesOrNo, {name, value})});
        continue;
      }
      assignments[setting] = {line.Number, value, *word};
      continue;
    }
    const std::optional<std::int32_t> number = ReadNumber(line.Value);
    if (!number) {
      problems.push_back({line.Number, Say(Message::NotANumber, {name, value, AllowedNumbers(*setting)})});
      continue;
    }
    assignments[setting] = {line.Number, value, *number};
  }

  // The bytes line decides the correction; a yes or no beside it must say
  // what its bytes show (the toggle's first byte, as the menus read it).
  if (read.Correction && read.CorrectionBytes) {
    const bool bytesInForce = CorrectionInForce({(*read.CorrectionBytes)[0], (*read.CorrectionBytes)[1], (*read.CorrectionBytes)[2]});
    if (bytesInForce != *read.Correction) {
      problems.push_back({correctionLine, Say(Message::CorrectionBytesDisagree,
                                              {*read.Correction ? "yes" : "no", std::to_string(correctionBytesLine),
                                               Say(bytesInForce ? Message::InForce : Message::NotInForce)})});
    }
  }

  // The ranges are checked as the values go in, in the menus' order: the
  // range of Misrel's receiver follows the Vardoc receiver set before it. A
  // number equal to what the table holds by then is never refused.
  const xData::ParameterTable before = xData::CurrentTable;
  for (const Setting& setting : AllSettings()) {
    const auto found = assignments.find(&setting);
    if (found == assignments.end()) continue;
    read.NamesSet.push_back(setting.Name);
    const Assignment& assignment = found->second;
    const NumberRange range = SettingRange(setting, xData::CurrentTable);
    const bool inRange = assignment.Value >= range.Low && assignment.Value <= range.High;
    // What the game holds already is never refused; within the range it
    // goes into the usual form, as from any other game.
    if (!IsSwitch(setting) && assignment.Value == SettingValue(setting, xData::CurrentTable) && !inRange) continue;
    if (!inRange) {
      problems.push_back({assignment.Line, Say(Message::OutOfRange, {setting.Name, assignment.Text, AllowedNumbers(setting)})});
      continue;
    }
    StoreSetting(setting, xData::CurrentTable, assignment.Value);
  }
  // Bytes as they are, after every value line.
  for (const auto& [position, byte] : patchBytes) xData::At(xData::CurrentTable, position).Value = byte;

  std::optional<xData::CorrectionState> correction = read.CorrectionBytes;
  if (!correction && read.Correction && *read.Correction) correction = AppliedCorrection();
  read.Given = GivenBytes(assignments, patchBytes, correction);

  if (!problems.empty()) {
    xData::CurrentTable = before;
    std::stable_sort(problems.begin(), problems.end(),
                     [](const SettingsProblem& a, const SettingsProblem& b) { return a.Line < b.Line; });
  }
  return read;
}

}  // namespace Adjustor
