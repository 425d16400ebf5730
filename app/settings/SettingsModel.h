// The settings: what each value the adjustor changes is, apart from any
// screen. One table holds every setting: its stable name, its kind, the
// patch points it writes and how, its range, and how it is kept and shown
// where that differs from its kind. The menus add labels, keys and questions
// to its entries; the command line reads and writes them by name. Every
// operation works on a ParameterTable that it is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "xData.h"

namespace Adjustor {

enum class SettingKind : std::uint8_t {
  Switch,      // yes or no, written as the bytes of Bytes; shows "(是)" or "(否)"
  Percentage,  // a number in Low..High at Position; shows "(20%)"
  Count,       // a number in Low..High at Position; shows at least two digits, "(07)"
  Officer,     // an officer number in Low..High at Position (and Position + 1, low byte first, when
               // High is above 255); shows the officer's name
};

// How a number is kept and shown where that differs from its kind.
enum class SettingForm : std::uint8_t {
  AsItsKind,
  KeptTwice,       // also kept as 256 - value at Other (Oskett's age and its negation)
  KeptAsDistance,  // kept as its distance from the value at Other, which an earlier setting keeps;
                   // its range starts just above that value, and a value past 255 shows as abnormal
  ShownByNumber,   // an officer shown by number, "(02)", rather than by name
};

// One byte of a switch and what yes and no write into it.
struct SwitchByte {
  xData::PatchPointName Position = xData::NoPatchPoint;
  std::uint8_t Yes = 0;
  std::uint8_t No = 0;
};

// A switch writes at most this many bytes; a SwitchByte at NoPatchPoint is
// unused.
inline constexpr std::size_t MaxSwitchBytes = 3;

// One setting. Designated initializers name what an entry needs; the fields
// that do not concern its kind keep their defaults.
struct Setting {
  std::string_view Name;  // its name in a settings file: part of every file ever exported, never changes
  SettingKind Kind = SettingKind::Switch;
  SwitchByte Bytes[MaxSwitchBytes] = {};  // Switch: written in order; the first one's state is shown
  xData::PatchPointName Position = xData::NoPatchPoint;  // a number's byte (its low byte for two)
  int Low = 0;  // a number's accepted range (KeptAsDistance: Low is the least distance)
  int High = 0;
  SettingForm Form = SettingForm::AsItsKind;
  xData::PatchPointName Other = xData::NoPatchPoint;  // KeptTwice: the negation; KeptAsDistance: the base
};

// Every setting, in the order the menus show them and a settings file lists
// them: the main menu's, then the war-power menu's. A distance comes after
// the setting it is measured from, so that a file sets the base first.
inline constexpr Setting SettingTable[] = {
    {.Name = "ruler_may_be_strategist", .Kind = SettingKind::Switch, .Bytes = {{xData::RulerMayBeStrategist, 0, 16}}},
    {.Name = "rewards_keep_command", .Kind = SettingKind::Switch, .Bytes = {{xData::RewardsKeepCommand, 0, 1}}},
    {.Name = "captives_not_executed", .Kind = SettingKind::Switch, .Bytes = {{xData::CapturedNotExecuted, 1, 2}}},
    {.Name = "formation_learning_percent",
     .Kind = SettingKind::Percentage,
     .Position = xData::FormationChance,
     .Low = 5,
     .High = 95},
    {.Name = "general_post_repeatable", .Kind = SettingKind::Switch, .Bytes = {{xData::GeneralPostRepeats, 0, 3}}},
    {.Name = "show_secluded_officers",
     .Kind = SettingKind::Switch,
     .Bytes = {{xData::SecludedShownByte1, 223, 95}, {xData::SecludedShownByte2, 0, 158}, {xData::SecludedShownByte3, 0, 161}}},
    {.Name = "destroyed_ruler_surrenders",
     .Kind = SettingKind::Switch,
     .Bytes = {{xData::RulerSurrendersByte1, 233, 255}, {xData::RulerSurrendersByte2, 6, 118}, {xData::RulerSurrendersByte3, 1, 6}}},
    {.Name = "vardoc_hidden_power", .Kind = SettingKind::Count, .Position = xData::VardocWarPower, .Low = 1, .High = 99},
    {.Name = "vardoc_receiver", .Kind = SettingKind::Officer, .Position = xData::VardocReceiver, .Low = 0, .High = 254},
    {.Name = "misrel_hidden_power", .Kind = SettingKind::Count, .Position = xData::MisrelWarPower, .Low = 1, .High = 99},
    // Kept as the distance from Vardoc's receiver: Low is the least distance,
    // so the range starts just above Vardoc's receiver (SettingRange).
    {.Name = "misrel_receiver",
     .Kind = SettingKind::Officer,
     .Position = xData::MisrelReceiverDistance,
     .Low = 1,
     .High = 255,
     .Form = SettingForm::KeptAsDistance,
     .Other = xData::VardocReceiver},
    {.Name = "oskett_growth_age",
     .Kind = SettingKind::Count,
     .Position = xData::OskettAge,
     .Low = 1,
     .High = 99,
     .Form = SettingForm::KeptTwice,
     .Other = xData::OskettAgeNegated},
    {.Name = "oskett_growth_years", .Kind = SettingKind::Count, .Position = xData::OskettYearsPerPoint, .Low = 1, .High = 10},
    {.Name = "oskett_receiver", .Kind = SettingKind::Officer, .Position = xData::OskettReceiverLow, .Low = 0, .High = 782},
    {.Name = "special_kill_officer",
     .Kind = SettingKind::Officer,
     .Position = xData::SpecialKillLow,
     .Low = 0,
     .High = 782,
     .Form = SettingForm::ShownByNumber},
    {.Name = "special_kill_all_before", .Kind = SettingKind::Switch, .Bytes = {{xData::SpecialKillBelowToo, 126, 116}}},
};

inline constexpr std::size_t SettingCount = std::size(SettingTable);

// The one-time correction's line in a settings file ("correction = yes" when
// it is in force); no setting takes its name.
inline constexpr std::string_view CorrectionName = "correction";

constexpr std::span<const Setting> AllSettings() { return SettingTable; }

// The setting of that name, or none.
constexpr const Setting* FindSetting(std::string_view name) {
  for (const Setting& setting : SettingTable) {
    if (setting.Name == name) return &setting;
  }
  return nullptr;
}

// A setting's index in SettingTable, as a menu's row names it; NoSetting for
// a name no setting has. The rows keep an index rather than an address: a
// compiler that instruments pointers (the sanitizer builds) cannot compare
// addresses with null or with other objects' in a constant expression, and
// the menus' checks are constant expressions.
inline constexpr int NoSetting = -1;
constexpr int SettingIndex(std::string_view name) {
  for (std::size_t index = 0; index < SettingCount; ++index) {
    if (SettingTable[index].Name == name) return static_cast<int>(index);
  }
  return NoSetting;
}

constexpr bool IsSwitch(const Setting& setting) { return setting.Kind == SettingKind::Switch; }

// Officer numbers above 255 need a second byte.
constexpr bool TakesTwoBytes(const Setting& setting) {
  return setting.Kind == SettingKind::Officer && setting.High > 255;
}

// The patch points a setting writes: a switch's bytes, a number's byte (and
// its high byte), the negation of a number kept twice. A distance's base is
// read, not written: it belongs to the setting that keeps it.
struct KeptPoints {
  std::array<xData::PatchPointName, MaxSwitchBytes> Positions{};
  std::size_t Count = 0;
};
constexpr KeptPoints PatchPointsOf(const Setting& setting) {
  KeptPoints kept;
  const auto add = [&kept](xData::PatchPointName position) {
    if (position != xData::NoPatchPoint && kept.Count < kept.Positions.size()) kept.Positions[kept.Count++] = position;
  };
  if (IsSwitch(setting)) {
    for (const SwitchByte& byte : setting.Bytes) add(byte.Position);
    return kept;
  }
  add(setting.Position);
  if (TakesTwoBytes(setting)) add(static_cast<xData::PatchPointName>(setting.Position + 1));
  if (setting.Form == SettingForm::KeptTwice) add(setting.Other);
  return kept;
}

// The accepted values as the table stands: a switch 0 (no) to 1 (yes); a
// distance from just above its base's value.
struct NumberRange {
  int Low;
  int High;
};
NumberRange SettingRange(const Setting& setting, const xData::ParameterTable& table);

// The value as the table holds it: a switch 1 when its first byte differs
// from the release's own, else 0; a number as the menu asks for it (a
// distance added to its base, which may lie past 255).
int SettingValue(const Setting& setting, const xData::ParameterTable& table);

// Stores a value within SettingRange into the table the way the menus store
// it: a switch's bytes for yes (1) or no (0), a number in each byte it keeps.
void StoreSetting(const Setting& setting, xData::ParameterTable& table, int value);

// The value part a menu shows, e.g. "(否)", "(20%)", "这些转移给(name)".
// Abnormal: a value the game cannot use, which the menus set apart.
struct ShownValue {
  std::string Text;
  bool Abnormal = false;
};
ShownValue ShownValueOf(const Setting& setting, const xData::ParameterTable& table);

// The value as a settings file writes it: "yes" or "no", or the number.
std::string FileValueText(const Setting& setting, const xData::ParameterTable& table);

// The range as a settings file's comment gives it: "yes/no", "1-99", or for
// a distance the rule behind it ("vardoc_receiver + 1 to 255"), with the
// word "to" in the reader's language.
std::string RangeText(const Setting& setting, std::string_view to = " to ");

// True when the setting's bytes hold a value the menus can set, in the form
// they write it: a switch's bytes all of its yes or all of its no, a number
// within its range kept as the menus keep it.
bool IsUsualForm(const Setting& setting, const xData::ParameterTable& table);

// The correction decides by the first byte of its toggle alone whether it is
// in force; its value part as the main menu shows it.
bool CorrectionInForce(const std::array<std::uint8_t, 3>& toggle);
std::string CorrectionValue(const std::array<std::uint8_t, 3>& toggle);

}  // namespace Adjustor
