// The menus' words for the settings, as the command line prints them beside
// the values (--show, the export's comments): the label of a setting's row
// and the title of its page, and the same of the one-time correction.
#pragma once

#include <string>
#include <string_view>

#include "settings/SettingsModel.h"

namespace Adjustor {

// The row's label as the menu shows it, without its leading blanks:
// "[4].战场上学习阵型的几率".
std::string_view LabelOf(const Setting& setting);

// The title of the row's page without its blanks: "主功能菜单".
std::string TitleOf(const Setting& setting);

// The same of the correction's row in the main menu.
std::string_view CorrectionLabel();
std::string CorrectionTitle();

}  // namespace Adjustor
