// What a menu row's key does, by the row's kind: one implementation of each
// kind of command, which the menus' tables fill with their own texts and
// settings.
#pragma once

#include <functional>
#include <string_view>

#include "menus/MenuTable.h"

namespace Adjustor {

// Echoes tag, asks for a number in low..high with prompt; a value is handed
// to store and sets ModifiedFlag. An empty or rejected line changes nothing.
void NumberCommand(std::string_view tag, std::string_view prompt, int low, int high,
                   const std::function<void(int)>& store);

// Runs the command of a selected row. Every command ends by returning to its
// menu's loop, which draws the menu again and so shows the new values and
// wipes the answer rows. Returns false when the answer to the row's question
// was other than Y, true otherwise.
//
// - Setting, a switch: Y or N stores yes or no into CurrentTable and sets
//   ModifiedFlag (also when the bytes do not change); Esc changes nothing.
// - Setting, a number: a typed number within the setting's range is stored
//   and sets ModifiedFlag; an empty or rejected line changes nothing.
// - Confirm: Y blanks the answer row, runs Action and shows its outcome until
//   Enter, Esc or Space; N shows OnNo the same way.
bool RunRow(const MenuRow& row);

}  // namespace Adjustor
