// Brings the terminal from what it shows to what the grid holds, the way
// curses-style libraries do: it keeps a copy of the terminal's cells and
// sends only the cells that differ, with cursor moves between runs and
// colour changes only where the attribute changes, then places the cursor.
// A frame is one string, written with one write(2).
#pragma once

#include <string>
#include <vector>

#include "ScreenGrid.h"
#include "TextCodec.h"

namespace wConsole::detail {

class ScreenRenderer {
 public:
  explicit ScreenRenderer(TextCodec& codec) : codec_(codec) {}

  // The bytes for the next frame; empty when the terminal already shows the
  // grid with the cursor in place. The grid's stream must be finished.
  std::string Frame(const ScreenGrid& grid);
  // The same for a terminal that shows only the grid's first rows rows (a
  // terminal one row shorter than the grid, whose last row no screen uses).
  std::string Frame(const ScreenGrid& grid, int rows);

  // The next frame clears the terminal and repaints every cell (after a
  // resize, Ctrl+L, a return from a stop).
  void Invalidate() { valid_ = false; }
  // The terminal has just been cleared: blank cells in the default colours,
  // the cursor at the top-left corner.
  void AssumeBlank(int width, int height);

 private:
  void SetColours(std::string& out, std::uint16_t attribute, bool foregroundMatters);
  void MoveTo(std::string& out, int x, int y);
  void RenderRow(std::string& out, const ScreenGrid& grid, int y);

  TextCodec& codec_;
  bool valid_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> shown_;
  int cursorX_ = -1;  // -1: not known
  int cursorY_ = -1;
  int sgrForeground_ = -1;  // SGR code in force, -1: not known
  int sgrBackground_ = -1;
};

// What a terminal of width x height shows instead of the screens while it is
// smaller than they need: a blank screen with the size needed and the size
// it has, from the top-left corner, the cursor left after the text. Sent whole,
// outside the frames.
std::string SizeNotice(TextCodec& codec, int width, int height, int neededWidth, int neededHeight);

}  // namespace wConsole::detail
