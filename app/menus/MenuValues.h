// What a menu row shows: the value part of the setting it names, as the
// settings model shows it in CurrentTable.
#pragma once

#include <optional>

#include "menus/MenuTable.h"

namespace Adjustor {

// The row's value part, in DarkGrey, or in White for a value the game cannot
// use; none for a row that names no setting.
std::optional<MenuValue> RowValue(const MenuRow& row);

}  // namespace Adjustor
