// The grid and the renderer under random operations: stream text, coloured
// text, clears, cursor moves, resizes and repaints in any order. Whenever a
// frame is rendered, it is played into a terminal emulator (libvterm, with
// autowrap off as in a session), which must then show exactly the grid:
// every glyph, its foreground (where a glyph has one) and background, and
// the cursor.
#include <fuzzer/FuzzedDataProvider.h>
#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "GbkBytes.h"
#include "ScreenGrid.h"
#include "ScreenRenderer.h"
#include "TextCodec.h"
#include "Utf8.h"

using namespace wConsole::detail;

namespace {

constexpr int MaxWidth = 120;
constexpr int MaxHeight = 40;

// -1 for the terminal's default colour, else the console colour number.
int ConsoleColour(const VTermColor& colour, bool isDefault) {
  if (isDefault) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&colour)) std::abort();
  const int index = colour.indexed.idx;
  return (index & 0xA) | ((index & 1) << 2) | ((index & 4) >> 2);
}

// Every cell shows the console's palette, never the terminal's own colours:
// the default attribute light grey on black.
int ExpectedForeground(std::uint16_t attribute) { return attribute & 0xF; }

int ExpectedBackground(std::uint16_t attribute) { return (attribute >> 4) & 0xF; }

class Emulator {
 public:
  Emulator(int width, int height) : vt_(vterm_new(height, width)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    Play("\x1b[?7l");
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Resize(int width, int height) { vterm_set_size(vt_, height, width); }
  void Play(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }
  VTermScreenCell Cell(int x, int y) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{y, x}, &cell);
    return cell;
  }
  VTermPos Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// The emulator must show the grid exactly.
void Compare(const ScreenGrid& grid, const Emulator& terminal, TextCodec& codec) {
  const int w = grid.Width();
  for (int y = 0; y < grid.Height(); ++y) {
    std::string expected, shown;
    for (int x = 0; x < w;) {
      const auto& cell = grid.At(x, y);
      const bool pair = x + 1 < w && IsGbkLead(cell.Byte) && IsGbkTrail(grid.At(x + 1, y).Byte);
      const std::string& glyph = pair ? codec.Glyph(cell.Byte, grid.At(x + 1, y).Byte) : codec.Glyph(cell.Byte);
      expected += glyph;
      const VTermScreenCell first = terminal.Cell(x, y);
      const bool plainBlank = !pair && cell.Byte == ' ';
      if (!plainBlank && ConsoleColour(first.fg, VTERM_COLOR_IS_DEFAULT_FG(&first.fg)) != ExpectedForeground(cell.Attribute)) std::abort();
      if (ConsoleColour(first.bg, VTERM_COLOR_IS_DEFAULT_BG(&first.bg)) != ExpectedBackground(cell.Attribute)) std::abort();
      x += pair ? 2 : 1;
    }
    for (int x = 0; x < w;) {
      const VTermScreenCell cell = terminal.Cell(x, y);
      if (cell.chars[0] == 0) shown += ' ';
      for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k) {
        xUnit::AppendUtf8(shown, static_cast<char32_t>(cell.chars[k]));
      }
      x += cell.width == 2 ? 2 : 1;
    }
    if (expected != shown) std::abort();
  }
  const VTermPos cursor = terminal.Cursor();
  if (cursor.col != grid.CursorX() || cursor.row != grid.CursorY()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TextCodec codec("UTF-8");
  FuzzedDataProvider in(data, size);
  ScreenGrid grid(in.ConsumeIntegralInRange(1, MaxWidth), in.ConsumeIntegralInRange(1, MaxHeight));
  Emulator terminal(grid.Width(), grid.Height());
  ScreenRenderer renderer(codec);

  auto render = [&] {
    grid.FinishStream();
    terminal.Play(renderer.Frame(grid));
    Compare(grid, terminal, codec);
  };
  auto coordinate = [&](int limit) { return in.ConsumeIntegralInRange(-2, limit + 1); };

  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange(0, 6)) {
      case 0:
        grid.Stream(in.ConsumeRandomLengthString(64));
        break;
      case 1: {
        const auto attribute = in.ConsumeIntegral<std::uint16_t>();
        grid.PutText(in.ConsumeRandomLengthString(64), attribute);
        break;
      }
      case 2: {
        const int x = coordinate(grid.Width());
        grid.ClearFrom(x, coordinate(grid.Height()));
        break;
      }
      case 3: {
        const int x = coordinate(grid.Width());
        grid.GotoXY(x, coordinate(grid.Height()));
        break;
      }
      case 4: {
        const int width = in.ConsumeIntegralInRange(1, MaxWidth);
        grid.Resize(width, in.ConsumeIntegralInRange(1, MaxHeight));
        terminal.Resize(grid.Width(), grid.Height());
        // A terminal that changes size moves its cursor and content on its
        // own (a smaller one clamps them), so the program repaints whole
        // after every resize; a size that comes back to the last frame's
        // would otherwise look unchanged.
        renderer.Invalidate();
        break;
      }
      case 5:
        render();
        break;
      case 6:
        renderer.Invalidate();
        break;
    }
  }
  render();
  return 0;
}
