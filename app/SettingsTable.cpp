// The names of the settings and how each is read and kept. The names are
// part of every settings file ever exported: they never change, whatever the
// menus' texts become.
#include "SettingsTable.h"

#include <algorithm>

#include "MenuCommands.h"
#include "MenuValues.h"
#include "xData.h"

namespace Adjustor {

namespace {

// Keyed by each setting's first patch point. Positions 7, 8, 10, 11, 17, 20
// and 22 have no name: they are kept together with 6, 9, 16, 19 and 21.
constexpr Setting Settings[] = {
    {1, "ruler_may_be_strategist", false, '1'},
    {2, "rewards_keep_command", false, '2'},
    {3, "captives_not_executed", false, '3'},
    {4, "formation_learning_percent", false, '4'},
    {5, "general_post_repeatable", false, '5'},
    {6, "show_secluded_officers", false, '6'},
    {9, "destroyed_ruler_surrenders", false, '7'},
    {12, "vardoc_hidden_power", true, '1'},
    {13, "vardoc_receiver", true, '2'},
    {14, "misrel_hidden_power", true, '3'},
    {15, "misrel_receiver", true, '4'},
    {16, "oskett_growth_age", true, '5'},
    {18, "oskett_growth_years", true, '6'},
    {19, "oskett_receiver", true, '7'},
    {21, "special_kill_officer", true, '8'},
    {23, "special_kill_all_before", true, '9'},
};

// Misrel's receiver is kept as a distance from Vardoc's (position 13), as the
// war-power menu keeps it: the menu row has no number kind of its own.
constexpr int MisrelDistance = 15;
constexpr int VardocReceiver = 13;

bool IsMisrelReceiver(const Setting& setting) { return setting.Position == MisrelDistance; }

std::string_view TrimLeadingBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

}  // namespace

std::span<const Setting> AllSettings() { return Settings; }

const Setting* FindSetting(std::string_view name) {
  const auto found = std::find_if(std::begin(Settings), std::end(Settings),
                                  [name](const Setting& setting) { return setting.Name == name; });
  return found == std::end(Settings) ? nullptr : &*found;
}

const MenuRow& RowOf(const Setting& setting) {
  const MenuPage& page = setting.WarPower ? WarPowerMenuPage() : MainMenuPage();
  // Every key of the table above has its row; the tests walk them all.
  return *std::find_if(page.Rows.begin(), page.Rows.end(), [&](const MenuRow& row) { return row.Key == setting.Key; });
}

std::string_view LabelOf(const Setting& setting) { return TrimLeadingBlanks(RowOf(setting).Label); }

std::string TitleOf(const Setting& setting) {
  const MenuPage& page = setting.WarPower ? WarPowerMenuPage() : MainMenuPage();
  std::string title;
  for (const char c : TrimLeadingBlanks(page.Title)) {
    if (c != ' ') title += c;
  }
  return title;
}

bool IsSwitch(const Setting& setting) { return RowOf(setting).Kind == RowKind::Switch; }

std::string ValueText(const Setting& setting) {
  if (IsSwitch(setting)) {
    const int first = RowOf(setting).Bytes[0].Position;
    return ValueAt(first) != xData::At(xData::DefaultTable, first).Value ? "yes" : "no";
  }
  if (IsMisrelReceiver(setting)) return std::to_string(ValueAt(VardocReceiver) + ValueAt(MisrelDistance));
  return std::to_string(NumberOf(RowOf(setting)));
}

NumberRange RangeOf(const Setting& setting) {
  if (IsSwitch(setting)) return {0, 1};
  if (IsMisrelReceiver(setting)) return {ValueAt(VardocReceiver) + 1, 255};
  const MenuRow& row = RowOf(setting);
  return {row.Low, row.High};
}

std::string RangeText(const Setting& setting) {
  if (IsSwitch(setting)) return "yes/no";
  if (IsMisrelReceiver(setting)) return "vardoc_receiver + 1 to 255";
  const NumberRange range = RangeOf(setting);
  return std::to_string(range.Low) + "-" + std::to_string(range.High);
}

void StoreSetting(const Setting& setting, int value) {
  const MenuRow& row = RowOf(setting);
  if (IsSwitch(setting)) {
    for (const SwitchByte& byte : row.Bytes) {
      if (byte.Position != 0) SetValue(byte.Position, value != 0 ? byte.Yes : byte.No);
    }
  } else if (IsMisrelReceiver(setting)) {
    SetValue(MisrelDistance, value - ValueAt(VardocReceiver));
  } else {
    KeepNumber(row, value);
  }
}

std::string ShownValue(const Setting& setting) {
  const std::optional<MenuValue> value = RowValue(RowOf(setting));
  return value ? value->Text : std::string();
}

std::string_view CorrectionLabel() {
  const MenuPage& page = MainMenuPage();
  const auto row = std::find_if(page.Rows.begin(), page.Rows.end(), [](const MenuRow& r) { return r.Key == '9'; });
  return TrimLeadingBlanks(row->Label);
}

std::string CorrectionValue(const std::array<std::uint8_t, 3>& toggle) {
  // The correction decides by the first byte alone whether it is in force:
  // state A is what its first application writes.
  return toggle[0] == xData::CorrectionStateA[0] ? "(已修正)" : "(未修正)";
}

}  // namespace Adjustor
