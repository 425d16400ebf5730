// Writing and reading settings files.
#include "SettingsFile.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "IniLine.h"
#include "PlainText.h"
#include "Prompts.h"
#include "SettingsTable.h"
#include "xData.h"

namespace Adjustor {

namespace {

// ExportText begins every export with this header, and each setting's comment line and "name =
// value" line follow it.
constexpr std::string_view Header =
    "# Tervaskolmirand Adjustor settings\n"
    "# One \"name = value\" line per setting: yes or no for a switch, a number for\n"
    "# the rest. Any of the lines may be left out, in any order; lines that begin\n"
    "# with # are comments. Each comment shows the line of the menu and the values\n"
    "# allowed. Read back with: tervas-adjustor --import FILE [GAME]\n";

// UTF-16 after its mark; a lone surrogate becomes U+FFFD.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  // Reads the two bytes at i as one 16-bit unit in the chosen byte order; the loop only calls it
  // with i + 1 inside the text.
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<std::uint8_t>(bytes[i]);
    const auto b = static_cast<std::uint8_t>(bytes[i + 1]);
    return bigEndian ? (a << 8) | b : (b << 8) | a;
  };
  // The loop steps two bytes at a time, so an odd last byte is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t code = unit(i);
    // A high surrogate is joined only when a whole second unit follows it and that unit is a low
    // surrogate; D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
    AppendUtf8(out, code);
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Text of nothing but spaces and tabs gives an empty view here, before last - first + 1 is
  // reached.
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  // Only ASCII letters are lowered, so "YES" and "Yes" both match in SwitchWord.
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return lower;
}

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

// The number rule answers -1 both for text that is no number and for -1
// itself; a text that reads 1 once its minus sign is a plus was a number.
bool IsNumber(std::string_view text) {
  if (ParseNumber(text) != -1) return true;
  std::string plus(text);
  const std::size_t sign = plus.find('-');
  if (sign == std::string::npos) return false;
  plus[sign] = '+';
  return ParseNumber(plus) == 1;
}

}  // namespace

std::string ExportText() {
  std::string text(Header);
  for (const Setting& setting : AllSettings()) {
    text += "\n# " + GbkToUtf8(TitleOf(setting) + " " + std::string(LabelOf(setting)) + ShownValue(setting)) +
            "  allowed: " + RangeText(setting) + "\n";
    text += std::string(setting.Name) + " = " + ValueText(setting) + "\n";
  }
  return text;
}

std::string DecodeSettingsText(std::string_view bytes) {
  // The UTF-8 mark is stripped and the rest is kept as it is.
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return FromUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return FromUtf16(bytes.substr(2), true);
  return std::string(bytes);
}

std::vector<SettingsProblem> ApplySettingsText(std::string_view text) {
  std::vector<SettingsProblem> problems;
  std::map<const Setting*, Assignment> assignments;

  int lineNumber = 0;
  // The test is <= so that a last line without '\n' is still read; a text ending in '\n' yields
  // one more, empty line, which is skipped as blank.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Every line is counted, blank and comment lines too, so the numbers in problems match the
    // file.
    ++lineNumber;
    // A CRLF file would otherwise leave '\r' on every value.
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;

    // The name ends at the first '=', so the value may hold further '=' signs.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      problems.push_back({lineNumber, "expected \"name = value\" or a # comment"});
      continue;
    }
    const std::string_view name = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    const Setting* setting = FindSetting(name);
    if (setting == nullptr) {
      problems.push_back({lineNumber, "unknown name '" + std::string(name) + "'"});
      continue;
    }
    // Only a line whose value was accepted is recorded, so after a refused first line a later line
    // for the same name counts as the first.
    if (const auto first = assignments.find(setting); first != assignments.end()) {
      problems.push_back({lineNumber, std::string(name) + " is set again (first on line " +
                                          std::to_string(first->second.Line) + ")"});
      continue;
    }
    if (IsSwitch(*setting)) {
      const std::optional<std::int32_t> word = SwitchWord(value);
      if (!word) {
        problems.push_back({lineNumber, std::string(name) + " takes yes or no, not '" + std::string(value) + "'"});
        continue;
      }
      assignments[setting] = {lineNumber, std::string(value), *word};
      continue;
    }
    if (!IsNumber(value)) {
      problems.push_back({lineNumber, std::string(name) + ": '" + std::string(value) + "' is not a number"});
      continue;
    }
    // IsNumber has already accepted this text, so a -1 here is the number -1.
    assignments[setting] = {lineNumber, std::string(value), ParseNumber(value)};
  }

  // The ranges are checked as the values go in, in the menus' order: the
  // range of Misrel's receiver follows the Vardoc receiver set before it.
  const xData::ParameterTable before = xData::CurrentTable;
  for (const Setting& setting : AllSettings()) {
    const auto found = assignments.find(&setting);
    if (found == assignments.end()) continue;
    const Assignment& assignment = found->second;
    const NumberRange range = RangeOf(setting);
    // For example, with vardoc_receiver set to 10, RangeOf gives misrel_receiver 11 to 255, and a
    // file value of 10 is refused here.
    if (assignment.Value < range.Low || assignment.Value > range.High) {
      problems.push_back({assignment.Line, std::string(setting.Name) + ": " + assignment.Text +
                                               " is outside the allowed " + std::to_string(range.Low) + "-" +
                                               std::to_string(range.High)});
      // A refused value is not stored, but the settings after it still are; the restore below
      // undoes them all.
      continue;
    }
    StoreSetting(setting, assignment.Value);
  }

  if (!problems.empty()) {
    // A problem from either pass restores the whole table, so no part of a faulty file stays
    // applied.
    xData::CurrentTable = before;
    // The first pass yields problems in file order and the second in menu order; sorting by line
    // merges them.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const SettingsProblem& a, const SettingsProblem& b) { return a.Line < b.Line; });
  }
  return problems;
}

}  // namespace Adjustor
