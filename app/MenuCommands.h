// The kinds of menu command, each with one implementation that the menus'
// tables fill with their own texts and positions: switch, number, officer
// number in two bytes, and confirmation before an action.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "MenuView.h"
#include "Prompts.h"

namespace Adjustor {

// A value of CurrentTable, by position 1 to 23.
int ValueAt(int position);
void SetValue(int position, int value);

// One byte of a switch and what Y and N write into it.
struct SwitchByte {
  int Position;
  std::uint8_t Yes;
  std::uint8_t No;
};

// The state of the switch whose first byte is at position, "(是)" or "(否)".
MenuValue SwitchValue(int position);

// Asks question; Y or N writes the switch's bytes and sets ModifiedFlag (also
// when the bytes do not change), Esc changes nothing.
void SwitchCommand(std::string_view tag, std::string_view question, std::span<const SwitchByte> bytes);

// Asks for a number in low..high; a value is handed to store and sets
// ModifiedFlag. An empty or rejected line changes nothing.
void NumberCommand(std::string_view tag, std::string_view prompt, int low, int high,
                   const std::function<void(int)>& store);

// A number in low..high stored as the byte at position.
void ByteCommand(std::string_view tag, std::string_view prompt, int low, int high, int position);

// An officer number 0 to 782 stored in two positions, low byte first.
void OfficerNumberCommand(std::string_view tag, std::string_view prompt, int lowPosition);

// The officer number held in two positions, low byte first.
int WordAt(int lowPosition);

// What an action reports on the answer row.
struct Outcome {
  std::string_view Message;
  std::uint16_t Colour;
};

// Asks question; on Y blanks the answer row, runs action and shows its outcome
// until Enter, Esc or Space. Returns the answer.
Answer ConfirmCommand(std::string_view tag, std::string_view question, Outcome (*action)());

}  // namespace Adjustor
