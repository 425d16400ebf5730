// Which rows of the menus show which settings: each menu's span of the
// settings model's table (together the whole table, checked here; each menu
// checks that its value rows are its span), and the line that shows a
// setting, whose label and title the command line prints beside its values.
#pragma once

#include <string_view>

#include "menus/MenuTableCheck.h"
#include "settings/SettingsModel.h"

namespace Adjustor {

inline constexpr SettingSpan MainMenuSettings = {0, 7};      // ruler_may_be_strategist .. destroyed_ruler_surrenders
inline constexpr SettingSpan WarPowerMenuSettings = {7, 9};  // vardoc_hidden_power .. special_kill_all_before

inline constexpr SettingSpan MenuSpans[] = {MainMenuSettings, WarPowerMenuSettings};
static_assert(SpansPartition<MenuSpans>());

// A row's line as its page shows it: the page's title and the row's label,
// with their blanks.
struct MenuLine {
  std::string_view Title;
  std::string_view Label;
};

// The line of the row that shows the setting.
MenuLine MenuLineOf(const Setting& setting);

// The line of the main menu's one-time correction.
MenuLine CorrectionMenuLine();

}  // namespace Adjustor
