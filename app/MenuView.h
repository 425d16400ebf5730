// Menus are data: a page is a title, a list of entries and a choice prompt,
// and one routine draws every page. An entry is a screen row (a label and,
// optionally, a value part) and/or the key that runs its command.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "wConsole.h"

namespace Adjustor {

// The separator below a page's title and below its choice prompt.
inline constexpr std::string_view MenuSeparator = "                      ====================================";

// Text written through the stream in the console's default colour.
inline constexpr int StreamColour = -1;

// A row's value part: the part between its parentheses is shown in Colour.
struct MenuValue {
  std::string Text;
  std::uint16_t Colour = wConsole::DarkGrey;
};

struct MenuEntry {
  std::string_view Label;          // the row's text; empty: a key with no row
  MenuValue (*Value)() = nullptr;  // the row's value part, after the label
  int LabelColour = StreamColour;  // a row written whole in this colour
  std::uint8_t Key = 0;            // the key that runs Command; 0: none
  bool (*Command)() = nullptr;     // returns false to leave the menu
};

struct MenuPage {
  std::string_view Title;  // bright red
  std::span<const MenuEntry> Entries;
  std::string_view Prompt;  // yellow; the ChoicePoint follows it
};

// Draws the page from row 8 down (rows 0 to 7 keep the banner), saves the
// ChoicePoint and leaves the cursor there.
void DrawMenu(const MenuPage& page);

// Draws the page, fills the shared key list with keys and reads a key, runs
// that key's command; again and again until a command returns false.
void RunMenu(const MenuPage& page, const wConsole::KeySet& keys);

// Writes a value text and ends the line: the part between the first "(" and
// the first ")" after it in colour, the rest in the default colour.
void WriteMenuValue(std::string_view text, std::uint16_t colour = wConsole::DarkGrey);

// Writes text through the stream and ends the line.
void WriteLine(std::string_view text);

}  // namespace Adjustor
