// What a menu row shows and what its key does, by the row's kind: one
// implementation of each kind of command, which the menus' tables fill with
// their own texts, positions and ranges.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "MenuView.h"

namespace Adjustor {

// A value of CurrentTable, by position 1 to 23.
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

// Keeps a number row's accepted value in CurrentTable as the row's kind (or
// its own Store) keeps it, and reads it back from there.
void KeepNumber(const MenuRow& row, int value);
int NumberOf(const MenuRow& row);

// Echoes tag, asks for a number in low..high with prompt; a value is handed
// to store and sets ModifiedFlag. An empty or rejected line changes nothing.
void NumberCommand(std::string_view tag, std::string_view prompt, int low, int high,
                   const std::function<void(int)>& store);

// The row's value part: its own Value, or what its kind shows; none for a
// row that shows no value.
std::optional<MenuValue> RowValue(const MenuRow& row);

// Runs the command of a selected row. Every command ends by returning to its
// menu's loop, which draws the menu again and so shows the new values and
// wipes the answer rows. Returns false when the answer to the row's question
// was other than Y, true otherwise.
//
// - Switch: Y or N writes the bytes and sets ModifiedFlag (also when they do
//   not change); Esc changes nothing.
// - Percentage, Count, Officer: a typed number within the range is kept and
//   sets ModifiedFlag; an empty or rejected line changes nothing.
// - Confirm: Y blanks the answer row, runs Action and shows its outcome until
//   Enter, Esc or Space; N shows OnNo the same way.
bool RunRow(const MenuRow& row);

}  // namespace Adjustor
