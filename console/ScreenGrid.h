// The screen as the console keeps it: a grid of cells, each one byte of GBK
// text and one colour attribute, and one cursor. Every operation changes the
// grid exactly as the console changes its screen buffer; the terminal only
// ever shows a rendering of it (see ScreenRenderer.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace wConsole::detail {

// The console's standing text attribute: what stream text is written in.
constexpr std::uint16_t DefaultAttribute = 7;

// The largest grid: more than any real screen shows, so a terminal that
// reports an absurd size (65535 x 65535) costs a few megabytes, not tens of
// gigabytes. On a terminal larger than this the grid fills its top-left part.
constexpr int MaxGridWidth = 1024;
constexpr int MaxGridHeight = 512;

struct Cell {
  std::uint8_t Byte = ' ';
  std::uint16_t Attribute = DefaultAttribute;
  bool operator==(const Cell&) const = default;
};

class ScreenGrid {
 public:
  ScreenGrid(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const Cell& At(int x, int y) const { return cells_[static_cast<std::size_t>(y) * width_ + x]; }
  int CursorX() const { return x_; }
  int CursorY() const { return y_; }

  // Stream text at the cursor in the default attribute: CR to column 0, LF
  // to column 0 of the next row (the line end the console sees), wrapping at
  // the right edge without splitting a double-byte character, scrolling at
  // the bottom. A lead byte at the end of bytes waits for its trail byte.
  void Stream(std::string_view bytes);
  // Writes a lead byte still waiting for its trail as a byte of its own.
  // Every other operation does this first.
  void FinishStream();

  // WriteColor's text: bytes and attribute into consecutive cells from the
  // cursor, continuing at column 0 of the next row, dropping what lies past
  // the last row, never scrolling; then the cursor moves by the byte count
  // on its own row (a 16-bit column sum). A move outside the grid is refused
  // and the cursor stays. Returns whether the cursor moved.
  bool PutText(std::string_view bytes, std::uint16_t attribute);

  // Blanks W*H - x*y cells from (x, y) on, keeping their attributes, and
  // moves the cursor there; a cell outside the grid is refused.
  bool ClearFrom(int x, int y);
  // Moves the cursor; a cell outside the grid is refused.
  bool GotoXY(int x, int y);

  // A new size (the terminal was resized): content kept from the top-left,
  // new cells blank, the cursor kept inside.
  void Resize(int width, int height);

 private:
  Cell& CellAt(int x, int y) { return cells_[static_cast<std::size_t>(y) * width_ + x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  void PutStreamByte(std::uint8_t b);
  void PutStreamPair(std::uint8_t lead, std::uint8_t trail);
  void Advance(int columns);
  void LineFeed();
  void ScrollUp();

  int width_;
  int height_;
  std::vector<Cell> cells_;
  int x_ = 0;
  int y_ = 0;
  int heldLead_ = -1;
};

}  // namespace wConsole::detail
