// Where a menu page lands on the screen. Rows 0 to 7 keep the banner; a page
// draws its title, a separator, one line per row that has a label, its choice
// prompt and a closing separator. Questions, number prompts and messages go
// on the answer row below that separator.
#pragma once

namespace Adjustor {

inline constexpr int MenuTitleRow = 8;

// The row of a page's line (counting from 1), below its title and separator.
constexpr int MenuLineRow(int line) { return MenuTitleRow + 1 + line; }

// The rows of the choice prompt and of the answer, for a page of lines lines.
constexpr int ChoiceRowOf(int lines) { return MenuLineRow(lines + 1); }
constexpr int AnswerRowOf(int lines) { return ChoiceRowOf(lines) + 2; }

// A page leaves the last row of the smallest screen it is drawn on (80 x 24,
// rows 0 to 23) free, so its answer row is at most this one.
inline constexpr int LastAnswerRow = 22;

// The lines of each page. Each page's table is checked against its count
// when it compiles (MenuTableCheck.h), so these cannot drift from the tables.
inline constexpr int MainMenuLines = 10;
inline constexpr int WarPowerMenuLines = 10;
inline constexpr int TipsPageLines = 10;

}  // namespace Adjustor
