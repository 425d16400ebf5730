// The line input of a number prompt, edited and drawn by the program itself
// in the grid, as the console's own line input behaves: printable characters
// insert at the cursor, Backspace deletes to the left and Delete to the
// right, Left, Right, Home and End move, Esc and Ctrl+U clear the line, Enter
// (either one) ends it, and Ctrl+D on an empty line gives the empty line.
// The line stays on its row: a character that would reach the row's last
// column is refused, so the cursor always has a cell after the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "KeyDecoder.h"
#include "ScreenGrid.h"

namespace wConsole::detail {

struct LineEdit {
  int OriginX = 0;  // where the line starts on the grid
  int OriginY = 0;
  std::string Text;         // GBK
  std::size_t Cursor = 0;   // byte offset into Text, at a character's start
  std::size_t Drawn = 0;    // cells the last drawing covered
};

enum class EditStep { Editing, Ended };

// A line starting at the grid's cursor.
LineEdit StartLine(const ScreenGrid& grid);

// Applies one key. typed is the key's character in GBK (empty when it types
// nothing); width is the grid's width, which bounds the line.
EditStep ApplyKey(LineEdit& line, const DecodedKey& key, std::string_view typed, int width);

// Keeps the line within a grid of width (after a resize), cutting it at a
// character boundary if it no longer fits.
void FitLine(LineEdit& line, int width);

// Puts the line into the grid in the default attribute, blanks what an
// earlier, longer drawing left, and places the cursor.
void DrawLine(LineEdit& line, ScreenGrid& grid);

}  // namespace wConsole::detail
