// The names of the settings and how each is read and kept. The names are
// part of every settings file ever exported: they never change, whatever the
// menus' texts become.
#include "cli/SettingsTable.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "menus/MenuCommands.h"
#include "menus/MenuValues.h"
#include "xData.h"

namespace Adjustor {

namespace {

// Keyed by each setting's first patch point. The other bytes of a switch, the
// negated age and the high bytes of the officer numbers have no name: they
// are kept together with the first.
constexpr Setting Settings[] = {
    {xData::RulerMayBeStrategist, "ruler_may_be_strategist", false, '1'},
    {xData::RewardsKeepCommand, "rewards_keep_command", false, '2'},
    {xData::CapturedNotExecuted, "captives_not_executed", false, '3'},
    {xData::FormationChance, "formation_learning_percent", false, '4'},
    {xData::GeneralPostRepeats, "general_post_repeatable", false, '5'},
    {xData::SecludedShownByte1, "show_secluded_officers", false, '6'},
    {xData::RulerSurrendersByte1, "destroyed_ruler_surrenders", false, '7'},
    {xData::VardocWarPower, "vardoc_hidden_power", true, '1'},
    {xData::VardocReceiver, "vardoc_receiver", true, '2'},
    {xData::MisrelWarPower, "misrel_hidden_power", true, '3'},
    {xData::MisrelReceiverDistance, "misrel_receiver", true, '4'},
    {xData::OskettAge, "oskett_growth_age", true, '5'},
    {xData::OskettYearsPerPoint, "oskett_growth_years", true, '6'},
    {xData::OskettReceiverLow, "oskett_receiver", true, '7'},
    {xData::SpecialKillLow, "special_kill_officer", true, '8'},
    {xData::SpecialKillBelowToo, "special_kill_all_before", true, '9'},
};

// Checked when this file compiles: no name twice, no key twice in one menu,
// and the first patch points strictly ascending from the first, so that the
// spans of PositionsOf give every patch point to exactly one setting.
constexpr bool NamesUnique() {
  for (std::size_t a = 0; a < std::size(Settings); ++a) {
    if (Settings[a].Name == CorrectionName) return false;
    for (std::size_t b = a + 1; b < std::size(Settings); ++b) {
      if (Settings[a].Name == Settings[b].Name) return false;
      if (Settings[a].WarPower == Settings[b].WarPower && Settings[a].Key == Settings[b].Key) return false;
    }
  }
  return true;
}
static_assert(NamesUnique(), "two settings share a name (the correction's included), or two rows of one menu a key");

constexpr bool PositionsAscend() {
  if (Settings[0].Position != 1) return false;
  for (std::size_t index = 1; index < std::size(Settings); ++index) {
    if (Settings[index].Position <= Settings[index - 1].Position) return false;
  }
  return Settings[std::size(Settings) - 1].Position <= xData::PatchPointCount;
}
static_assert(PositionsAscend(), "the settings' first patch points must ascend from the first patch point");

// Misrel's receiver is kept as a distance from Vardoc's, as the
// war-power menu keeps it: the menu row has no number kind of its own.

bool IsMisrelReceiver(const Setting& setting) { return setting.Position == xData::MisrelReceiverDistance; }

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
  if (IsMisrelReceiver(setting)) return std::to_string(ValueAt(xData::VardocReceiver) + ValueAt(xData::MisrelReceiverDistance));
  return std::to_string(NumberOf(RowOf(setting)));
}

NumberRange RangeOf(const Setting& setting) {
  if (IsSwitch(setting)) return {0, 1};
  if (IsMisrelReceiver(setting)) return {ValueAt(xData::VardocReceiver) + 1, 255};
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
    SetValue(xData::MisrelReceiverDistance, value - ValueAt(xData::VardocReceiver));
  } else {
    KeepNumber(row, value);
  }
}

PositionSpan PositionsOf(const Setting& setting) {
  const std::size_t index = static_cast<std::size_t>(&setting - std::begin(Settings));
  const int last = index + 1 < std::size(Settings) ? Settings[index + 1].Position - 1 : xData::PatchPointCount;
  return {setting.Position, last};
}

bool IsUsualForm(const Setting& setting) {
  const xData::ParameterTable held = xData::CurrentTable;
  bool usual = true;
  if (IsSwitch(setting)) {
    StoreSetting(setting, ValueText(setting) == "yes" ? 1 : 0);
  } else {
    const int value = std::stoi(ValueText(setting));
    const NumberRange range = RangeOf(setting);
    usual = value >= range.Low && value <= range.High;
    if (usual) StoreSetting(setting, value);
  }
  const PositionSpan span = PositionsOf(setting);
  for (int position = span.First; position <= span.Last; ++position) {
    usual = usual && xData::At(held, position).Value == xData::At(xData::CurrentTable, position).Value;
  }
  xData::CurrentTable = held;
  return usual;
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

bool CorrectionInForce(const std::array<std::uint8_t, 3>& toggle) {
  // The correction decides by the first byte alone whether it is in force:
  // state A is what its first application writes.
  return toggle[0] == xData::CorrectionStateA[0];
}

std::string CorrectionValue(const std::array<std::uint8_t, 3>& toggle) {
  return CorrectionInForce(toggle) ? "(已修正)" : "(未修正)";
}

}  // namespace Adjustor
