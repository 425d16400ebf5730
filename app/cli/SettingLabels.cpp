// Labels and titles of the menus' rows, trimmed for a line of plain text.
#include "cli/SettingLabels.h"

#include "menus/MenuSettings.h"

namespace Adjustor {

namespace {

std::string_view TrimLeadingBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// A title spreads its characters apart with blanks ("主 功 能 菜 单").
std::string WithoutBlanks(std::string_view text) {
  std::string title;
  for (const char c : text) {
    if (c != ' ') title += c;
  }
  return title;
}

}  // namespace

std::string_view LabelOf(const Setting& setting) { return TrimLeadingBlanks(MenuLineOf(setting).Label); }

std::string TitleOf(const Setting& setting) { return WithoutBlanks(MenuLineOf(setting).Title); }

std::string_view CorrectionLabel() { return TrimLeadingBlanks(CorrectionMenuLine().Label); }

std::string CorrectionTitle() { return WithoutBlanks(CorrectionMenuLine().Title); }

}  // namespace Adjustor
