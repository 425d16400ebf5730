#include "ScreenGrid.h"

#include <algorithm>

#include "GbkBytes.h"

namespace wConsole::detail {

ScreenGrid::ScreenGrid(int width, int height)
    : width_(std::clamp(width, 2, MaxGridWidth)), height_(std::clamp(height, 1, MaxGridHeight)),
      cells_(static_cast<std::size_t>(width_) * height_) {}

void ScreenGrid::Stream(std::string_view bytes) {
  for (char c : bytes) {
    auto b = static_cast<std::uint8_t>(c);
    if (heldLead_ >= 0) {
      auto lead = static_cast<std::uint8_t>(heldLead_);
      heldLead_ = -1;
      if (IsGbkTrail(b)) {
        PutStreamPair(lead, b);
        continue;
      }
      PutStreamByte(lead);
    }
    if (b == '\r') {
      x_ = 0;
    } else if (b == '\n') {
      x_ = 0;
      LineFeed();
    } else if (IsGbkLead(b)) {
      heldLead_ = b;
    } else {
      PutStreamByte(b);
    }
  }
}

void ScreenGrid::FinishStream() {
  if (heldLead_ < 0) return;
  auto lead = static_cast<std::uint8_t>(heldLead_);
  heldLead_ = -1;
  PutStreamByte(lead);
}

void ScreenGrid::PutStreamByte(std::uint8_t b) {
  CellAt(x_, y_) = Cell{b, DefaultAttribute};
  Advance(1);
}

void ScreenGrid::PutStreamPair(std::uint8_t lead, std::uint8_t trail) {
  if (x_ == width_ - 1) {
    // The character does not fit on this row: the last cell stays blank and
    // the whole character goes to the next row.
    CellAt(x_, y_) = Cell{};
    x_ = 0;
    LineFeed();
  }
  CellAt(x_, y_) = Cell{lead, DefaultAttribute};
  CellAt(x_ + 1, y_) = Cell{trail, DefaultAttribute};
  Advance(2);
}

void ScreenGrid::Advance(int columns) {
  x_ += columns;
  if (x_ >= width_) {
    x_ = 0;
    LineFeed();
  }
}

void ScreenGrid::LineFeed() {
  if (y_ + 1 < height_) {
    ++y_;
  } else {
    ScrollUp();
  }
}

void ScreenGrid::ScrollUp() {
  std::move(cells_.begin() + width_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - width_, cells_.end(), Cell{});
}

bool ScreenGrid::PutText(std::string_view bytes, std::uint16_t attribute) {
  FinishStream();
  std::size_t index = static_cast<std::size_t>(y_) * width_ + x_;
  for (char c : bytes) {
    if (index >= cells_.size()) break;
    cells_[index++] = Cell{static_cast<std::uint8_t>(c), attribute};
  }
  // The console adds the length to the column as 16-bit numbers and leaves
  // the row alone, so a text that reaches the right edge asks for a column
  // outside the screen and the cursor does not move.
  auto column = static_cast<std::int16_t>(static_cast<std::uint16_t>(x_) + static_cast<std::uint16_t>(bytes.size()));
  if (!Inside(column, y_)) return false;
  x_ = column;
  return true;
}

bool ScreenGrid::ClearFrom(int x, int y) {
  FinishStream();
  if (!Inside(x, y)) return false;
  // The console blanks W*H - x*y cells (not the cells up to the end), cut
  // off at the end of the screen.
  const long long count = static_cast<long long>(width_) * height_ - static_cast<long long>(x) * y;
  const std::size_t start = static_cast<std::size_t>(y) * width_ + x;
  const std::size_t available = cells_.size() - start;
  const std::size_t n = count < 0 ? available : std::min<std::size_t>(static_cast<std::size_t>(count), available);
  for (std::size_t i = 0; i < n; ++i) cells_[start + i].Byte = ' ';
  x_ = x;
  y_ = y;
  return true;
}

bool ScreenGrid::GotoXY(int x, int y) {
  FinishStream();
  if (!Inside(x, y)) return false;
  x_ = x;
  y_ = y;
  return true;
}

void ScreenGrid::Resize(int width, int height) {
  FinishStream();
  width = std::clamp(width, 2, MaxGridWidth);
  height = std::clamp(height, 1, MaxGridHeight);
  std::vector<Cell> cells(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < std::min(height, height_); ++y) {
    for (int x = 0; x < std::min(width, width_); ++x) cells[static_cast<std::size_t>(y) * width + x] = At(x, y);
  }
  // A double-byte character cut in half by the new right edge is blanked
  // whole: half a character shows as nothing readable.
  if (width < width_) {
    for (int y = 0; y < std::min(height, height_); ++y) {
      for (int x = 0; x < width; x += IsGbkLead(At(x, y).Byte) && IsGbkTrail(At(x + 1, y).Byte) ? 2 : 1) {
        if (x == width - 1 && IsGbkLead(At(x, y).Byte) && IsGbkTrail(At(x + 1, y).Byte)) {
          cells[static_cast<std::size_t>(y) * width + x].Byte = ' ';
        }
      }
    }
  }
  cells_ = std::move(cells);
  width_ = width;
  height_ = height;
  x_ = std::min(x_, width_ - 1);
  y_ = std::min(y_, height_ - 1);
}

}  // namespace wConsole::detail
