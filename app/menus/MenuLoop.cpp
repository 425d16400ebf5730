// Drawing and running menu pages. Stream text and direct colour writes share the cursor;
// every stream piece is flushed before a direct write so that the coloured
// piece lands right behind it.
#include "menus/MenuLoop.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "menus/MenuCommands.h"
#include "menus/MenuGeometry.h"
#include "menus/MenuValues.h"
#include "menus/Prompts.h"
#include "SharedState.h"

namespace Adjustor {

// The flush makes the line reach the screen before any following direct colour write, which would
// otherwise land ahead of it.
void WriteLine(std::string_view text) { std::cout << text << "\r\n" << std::flush; }

// Only the text between the first '(' and the first ')' is coloured: "(是)" writes "(", then "是" in
// colour, then ")". Without such a pair the whole text goes out as stream text.
void WriteMenuValue(std::string_view text, std::uint16_t colour) {
  std::string_view head = text;
  std::string_view middle;
  std::string_view tail;
  const std::size_t open = text.find('(');
  const std::size_t close = text.find(')');
  if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
    head = text.substr(0, open + 1);
    middle = text.substr(open + 1, close - open - 1);
    tail = text.substr(close);
  }
  std::cout << head << std::flush;
  wConsole::WriteColor(middle, colour, false);
  WriteLine(tail);
}

void DrawMenu(const MenuPage& page) {
  wConsole::GotoXY(0, 0);
  // Clearing starts at the title row, so the banner above it is kept.
  wConsole::ClearFrom(0, MenuTitleRow);
  wConsole::WriteColor(page.Title, wConsole::Red, true);
  WriteLine(MenuSeparator);
  for (const MenuRow& row : page.Rows) {
    if (row.Label.empty()) continue;
    // A row with its own label colour is drawn wholly in that colour and shows no value.
    if (row.LabelColour != StreamColour) {
      wConsole::WriteColor(row.Label, static_cast<std::uint16_t>(row.LabelColour), true);
    } else if (const std::optional<MenuValue> value = RowValue(row)) {
      std::cout << row.Label << std::flush;
      WriteMenuValue(value->Text, value->Colour);
    } else {
      WriteLine(row.Label);
    }
  }
  wConsole::WriteColor(page.Prompt, wConsole::Yellow, false);
  // The cursor after the prompt is saved, and the cursor returns there once the closing separator
  // is drawn, so the key is read at the prompt.
  wConsole::WhereXY(ChoicePoint.X, ChoicePoint.Y);
  WriteLine("");
  WriteLine(MenuSeparator);
  wConsole::GotoXY(ChoicePoint.X, ChoicePoint.Y);
}

namespace {

bool IsDigitKey(std::uint8_t key) { return key >= '0' && key <= '9'; }

bool Selects(const MenuRow& row, std::uint8_t key) {
  // Key 0 never selects, since the unused OtherKeys slots hold it.
  return key != 0 && (row.Key == key || row.OtherKeys[0] == key || row.OtherKeys[1] == key);
}

}  // namespace

// Digit keys come first in ascending order, the rest in table order: the main menu gives 0 to 9,
// then S, D, H, Backspace and Esc.
wConsole::KeySet MenuKeysOf(const MenuPage& page) {
  wConsole::KeySet digits;
  wConsole::KeySet others;
  for (const MenuRow& row : page.Rows) {
    for (const std::uint8_t key : {row.Key, row.OtherKeys[0], row.OtherKeys[1]}) {
      if (key != 0) (IsDigitKey(key) ? digits : others).push_back(key);
    }
  }
  std::sort(digits.begin(), digits.end());
  digits.insert(digits.end(), others.begin(), others.end());
  return digits;
}

void RunMenu(const MenuPage& page) {
  const wConsole::KeySet keys = MenuKeysOf(page);
  for (;;) {
    DrawMenu(page);
    // Set again on each round because a nested RunMenu, started from a row's command, sets
    // MenuKeys to its own page's keys.
    MenuKeys = keys;
    const std::uint8_t key = wConsole::ReadKeyFrom(MenuKeys, true);
    for (const MenuRow& row : page.Rows) {
      if (!Selects(row, key)) continue;
      // Only the first row the key selects runs; the loop returns only when that row answers true
      // and has Leaves set.
      if (RunRow(row) && row.Leaves) return;
      break;
    }
  }
}

}  // namespace Adjustor
