// What a menu row shows: the values of CurrentTable by position and the
// texts they are formatted into.
#pragma once

#include <optional>
#include <string>

#include "menus/MenuTable.h"

namespace Adjustor {

// A value of CurrentTable, by position (a PatchPointName).
int ValueAt(int position);
void SetValue(int position, int value);

// The officer number held in two positions, low byte first.
int WordAt(int lowPosition);

// A number with at least two digits between parentheses: 5 shows as (05).
std::string TwoDigits(int number);

// The state of the switch whose first byte is at position, "(是)" or "(否)".
MenuValue SwitchValue(int position);

// An officer's value text, "这些转移给..." with the name or number.
MenuValue OfficerValue(int officer);

// A number row's value as CurrentTable holds it (an officer over two
// positions where the row's range needs them).
int NumberOf(const MenuRow& row);

// The row's value part: its own Value, or what its kind shows; none for a
// row that shows no value.
std::optional<MenuValue> RowValue(const MenuRow& row);

}  // namespace Adjustor
