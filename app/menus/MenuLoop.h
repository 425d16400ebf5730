// The one routine that draws and runs every menu page, and the stream
// writes the pages are made of.
#pragma once

#include <cstdint>
#include <string_view>

#include "menus/MenuTable.h"
#include "wConsole.h"

namespace Adjustor {

// The separator below a page's title and below its choice prompt.
inline constexpr std::string_view MenuSeparator = "                      ====================================";

// Draws the page from MenuTitleRow down (the rows above keep the banner), saves the
// ChoicePoint and leaves the cursor there.
void DrawMenu(const MenuPage& page);

// Draws the page, fills the shared key list with the rows' keys and reads a
// key, runs that key's row; again and again until a row that leaves.
void RunMenu(const MenuPage& page);

// The keys of a page's rows: the digits in ascending order first, then the
// other keys in the order of the table.
wConsole::KeySet MenuKeysOf(const MenuPage& page);

// Writes a value text and ends the line: the part between the first "(" and
// the first ")" after it in colour, the rest in the default colour.
void WriteMenuValue(std::string_view text, std::uint16_t colour = wConsole::DarkGrey);

// Writes text through the stream and ends the line.
void WriteLine(std::string_view text);

}  // namespace Adjustor
