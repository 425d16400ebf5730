// The number prompt's line editor under any keys a GBK terminal sends, with
// resizes in between: the line never reaches its row's last column, the
// cursor stays at a character's start within the line, and what the grid
// shows from the prompt on is exactly the line, with the cursor where the
// line's cursor is.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "GbkBytes.h"
#include "KeyDecoder.h"
#include "LineEditor.h"
#include "ScreenGrid.h"

using namespace wConsole::detail;

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// Whether at is where a character starts, stepping through text as the
// editor does (a lead byte with no trail after it is a character of its own).
bool AtCharacterStart(std::string_view text, std::size_t at) {
  std::size_t i = 0;
  while (i < at) i += IsGbkLead(static_cast<std::uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
  return i == at;
}

void CheckShown(const LineEdit& line, const ScreenGrid& grid, std::size_t drawnBefore) {
  if (line.OriginX >= grid.Width() || line.OriginY >= grid.Height()) return;  // the row is gone for now
  const std::size_t covered = std::max(drawnBefore, line.Text.size());
  for (std::size_t i = 0; i < covered; ++i) {
    const Cell& cell = grid.At(line.OriginX + static_cast<int>(i), line.OriginY);
    const char expected = i < line.Text.size() ? line.Text[i] : ' ';
    Check(cell.Byte == static_cast<std::uint8_t>(expected) && cell.Attribute == DefaultAttribute);
  }
  Check(line.Drawn == line.Text.size());
  Check(grid.CursorX() == line.OriginX + static_cast<int>(line.Cursor) && grid.CursorY() == line.OriginY);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // The grid is never smaller than the screens need; wider terminals vary.
  int width = 80 + data[0] % 64;
  ScreenGrid grid(width, 25);
  grid.GotoXY(data[1] % width, data[2] % 25);
  LineEdit line = StartLine(grid);
  std::string_view bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  while (!bytes.empty()) {
    // A byte 0xFF (no key starts with it in GBK) resizes by the next byte.
    if (static_cast<std::uint8_t>(bytes[0]) == 0xFF && bytes.size() >= 2) {
      width = 80 + static_cast<std::uint8_t>(bytes[1]) % 64;
      grid.Resize(width, 25);
      FitLine(line, width);
      bytes.remove_prefix(2);
    } else {
      const DecodedKey key = DecodeKey(bytes, false, InputCoding::Gbk);
      Check(key.Result == DecodedKey::Key && key.Length > 0);
      bytes.remove_prefix(key.Length);
      if (ApplyKey(line, key, key.TextView(), width) == EditStep::Ended) {
        Check(key.Code == wConsole::KeyEnter || (key.Control == ControlD && line.Text.empty()));
        continue;  // a prompt that ended: the next one starts where it was
      }
    }
    // The line stays on its row, with a cell for the cursor after it.
    Check(line.OriginX + line.Text.size() <= static_cast<std::size_t>(std::max(line.OriginX, width - 1)));
    Check(line.Cursor <= line.Text.size() && AtCharacterStart(line.Text, line.Cursor));
    const std::size_t drawnBefore = line.Drawn;
    DrawLine(line, grid);
    CheckShown(line, grid, drawnBefore);
  }
  return 0;
}
