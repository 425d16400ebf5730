// The settings that travel: every value the two menus show, each under a
// stable ASCII name for the settings file, read and changed in CurrentTable
// through the menus' own rows, so that a setting means on the command line
// exactly what it means on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "menus/MenuTable.h"

namespace Adjustor {

struct Setting {
  xData::PatchPointName Position;  // the first patch point the setting keeps
  std::string_view Name;  // its name in a settings file; never changes
  bool WarPower;         // a row of the war-power menu, else of the main menu
  std::uint8_t Key;      // the key of its row in that menu
};

// Every setting, in the order the menus show them: the main menu's, then the
// war-power menu's.
std::span<const Setting> AllSettings();

// The setting of that name, or none.
const Setting* FindSetting(std::string_view name);

// The setting's row in its menu.
const MenuRow& RowOf(const Setting& setting);

// The row's label as the menu shows it, without its leading blanks.
std::string_view LabelOf(const Setting& setting);

// The menu's title of the setting's page, without blanks between its
// characters' halves ("主功能菜单").
std::string TitleOf(const Setting& setting);

bool IsSwitch(const Setting& setting);

// The value in CurrentTable as a settings file writes it: "yes" or "no" for
// a switch (on when its first byte differs from the default), else the
// number the menu would ask for.
std::string ValueText(const Setting& setting);

// The accepted numbers as CurrentTable stands now: Misrel's receiver starts
// above Vardoc's. For a switch, 0 (no) to 1 (yes).
struct NumberRange {
  int Low;
  int High;
};
NumberRange RangeOf(const Setting& setting);

// The range as a settings file's comment gives it: "yes/no", "1-99", or for
// Misrel's receiver the rule behind it.
std::string RangeText(const Setting& setting);

// Stores a value within RangeOf into CurrentTable the way the menu command
// stores it (a switch: 1 writes the bytes for yes, 0 those for no).
void StoreSetting(const Setting& setting, int value);

// The patch points the setting keeps: from its Position up to the one
// before the next setting's (the names are in the settings' order).
struct PositionSpan {
  int First;
  int Last;
};
PositionSpan PositionsOf(const Setting& setting);

// True when the game's bytes of the setting hold a value the menus can set,
// in the form they write it: a switch's bytes all of its yes or all of its
// no, a number within RangeOf kept as the menu keeps it.
bool IsUsualForm(const Setting& setting);

// The value part the menu shows for the setting, e.g. "(否)" or "(20%)".
std::string ShownValue(const Setting& setting);

// The one-time correction, as the command line shows it: its menu label and
// whether it is in force, which its first toggle byte tells.
std::string_view CorrectionLabel();
std::string CorrectionValue(const std::array<std::uint8_t, 3>& toggle);

// The correction's line in a settings file: "correction = yes" when it is in
// force.
inline constexpr std::string_view CorrectionName = "correction";
bool CorrectionInForce(const std::array<std::uint8_t, 3>& toggle);

}  // namespace Adjustor
