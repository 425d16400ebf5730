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

// The valid name closest to an unknown one, when one is close enough to be
// what was meant (at most a third of its letters wrong), or contains it.
std::optional<std::string_view> ClosestName(std::string_view name) {
  if (name.empty() || name.size() > 64) return std::nullopt;
  const std::string lower = Lower(name);
  std::optional<std::string_view> best;
  std::size_t bestDistance = 0;
  const auto consider = [&](std::string_view candidate) {
    std::size_t distance = EditDistance(lower, candidate);
    if (lower.size() >= 4 && candidate.find(lower) != std::string_view::npos) distance = std::min(distance, candidate.size() / 3);
    if (distance <= std::max<std::size_t>(1, candidate.size() / 3) && (!best || distance < bestDistance)) {
      best = candidate;
      bestDistance = distance;
    }
  };
  for (const Setting& setting : AllSettings()) consider(setting.Name);
  consider(CorrectionName);
  return best;
}

// The numbers a setting takes as CurrentTable stands, "5-95".
std::string AllowedNumbers(const Setting& setting) {
  const NumberRange range = SettingRange(setting, xData::CurrentTable);
  return std::to_string(range.Low) + "-" + std::to_string(range.High);
}

std::string CommentLine(const std::string& gbk, std::string_view lineEnd) { return "# " + GbkToUtf8(gbk) + std::string(lineEnd); }

}  // namespace

std::string ExportText(bool correctionInForce, std::string_view lineEnd, std::vector<std::string>& warnings) {
  std::string text = std::string(SettingsFirstLine) + std::string(lineEnd);
  const std::string header = Say(Message::ExportHeader);
  for (std::size_t start = 0; start < header.size();) {
    std::size_t end = header.find('\n', start);
    if (end == std::string::npos) end = header.size();
    text += CommentLine(header.substr(start, end - start), lineEnd);
    start = end + 1;
  }
  const auto correctionLine = [&] {
    const std::array<std::uint8_t, 3> toggle = correctionInForce ? xData::CorrectionStateA : xData::CorrectionStateB;
    text += std::string(lineEnd) +
            CommentLine(CorrectionTitle() + " " + std::string(CorrectionLabel()) + CorrectionValue(toggle) + "  " +
                            Say(Message::Allowed, {"yes/no"}),
                        lineEnd) +
            AssignmentLine(CorrectionName, correctionInForce ? "yes" : "no", lineEnd);
  };
  // The correction's line closes the settings of its own menu, as its row
  // comes after them there.
  const std::string correctionTitle = CorrectionTitle();
  bool correctionWritten = false;
  bool inCorrectionMenu = false;
  const xData::ParameterTable& table = xData::CurrentTable;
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
    } else if (IsSwitch(setting)) {
      warnings.push_back(Say(Message::UnusualSwitch, {setting.Name}));
      text += CommentLine(Say(Message::UnusualSwitchComment), lineEnd) + "# " + AssignmentLine(setting.Name, value, lineEnd);
    } else {
      warnings.push_back(Say(Message::UnusualValue, {setting.Name, value}));
      text += CommentLine(Say(Message::UnusualValueComment), lineEnd) + AssignmentLine(setting.Name, value, lineEnd);
    }
  }
  if (!correctionWritten) correctionLine();
  return text;
}

std::optional<std::string> DecodeSettingsText(std::string_view bytes) { return DecodeSettingsBytes(bytes, GbkToUtf8); }

SettingsRead ApplySettingsText(std::string_view text) {
  SettingsRead read;
  std::vector<SettingsProblem>& problems = read.Problems;
  std::map<const Setting*, Assignment> assignments;
  int correctionLine = 0;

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
    const Setting* setting = FindSetting(line.Name);
    if (setting == nullptr) {
      const std::optional<std::string_view> closest = ClosestName(line.Name);
      problems.push_back({line.Number, closest ? Say(Message::NameUnknownSuggest, {name, *closest})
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

  // The ranges are checked as the values go in, in the menus' order: the
  // range of Misrel's receiver follows the Vardoc receiver set before it. A
  // number equal to what the table holds by then is left as it is.
  const xData::ParameterTable before = xData::CurrentTable;
  for (const Setting& setting : AllSettings()) {
    const auto found = assignments.find(&setting);
    if (found == assignments.end()) continue;
    const Assignment& assignment = found->second;
    if (!IsSwitch(setting) && assignment.Value == SettingValue(setting, xData::CurrentTable)) continue;
    const NumberRange range = SettingRange(setting, xData::CurrentTable);
    if (assignment.Value < range.Low || assignment.Value > range.High) {
      problems.push_back({assignment.Line, Say(Message::OutOfRange, {setting.Name, assignment.Text, AllowedNumbers(setting)})});
      continue;
    }
    StoreSetting(setting, xData::CurrentTable, assignment.Value);
  }

  if (!problems.empty()) {
    xData::CurrentTable = before;
    std::stable_sort(problems.begin(), problems.end(),
                     [](const SettingsProblem& a, const SettingsProblem& b) { return a.Line < b.Line; });
  }
  return read;
}

}  // namespace Adjustor
