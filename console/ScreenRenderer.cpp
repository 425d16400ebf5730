#include "ScreenRenderer.h"

#include <algorithm>

#include "GbkBytes.h"

namespace wConsole::detail {

namespace {

// Unchanged cells between two changed runs are sent again when that is
// shorter than a cursor move.
constexpr int MergeGap = 4;
// Blanks at the end of a row are erased with EL when more than this many.
constexpr int EraseThreshold = 3;

// Colours of the console's default attribute, then a cleared screen in them.
constexpr std::string_view ClearScreen = "\x1b[0;37;40m\x1b[H\x1b[2J";

int Background(std::uint16_t attribute) { return (attribute >> 4) & 0xF; }

// Console colour bits are blue=1, green=2, red=4; ANSI colours red=1, blue=4.
int AnsiColour(int c) { return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2); }

// Every colour is sent as the console's palette has it, the terminal's own
// colours never: light grey (SGR 37) for the default attribute, black (SGR
// 40) behind everything, so the screens read as designed on a light theme
// too. colour|8 is a bright foreground (SGR 90..97).
int ForegroundSgr(std::uint16_t attribute) {
  const int f = attribute & 0xF;
  return (f & 8 ? 90 : 30) + AnsiColour(f & 7);
}

int BackgroundSgr(std::uint16_t attribute) {
  const int b = Background(attribute);
  return (b & 8 ? 100 : 40) + AnsiColour(b & 7);
}

// A blank on black looks the same whatever its foreground.
bool IsPlainBlank(const Cell& c) { return c.Byte == ' ' && Background(c.Attribute) == 0; }

// The copy of the terminal holds only cells that were drawn or cleared (a
// terminal of unknown content is cleared first), so every attribute in it,
// all bits set included, is a real one: no attribute value may stand for
// "unknown", or the copy would pair bytes differently from the terminal.
bool LooksSame(const Cell& wanted, const Cell& shown) {
  if (wanted.Byte != shown.Byte) return false;
  return wanted.Attribute == shown.Attribute || (wanted.Byte == ' ' && Background(wanted.Attribute) == Background(shown.Attribute));
}

// Width of the glyph starting at each cell: 2 for the lead byte of a
// double-byte character, 0 for its trail byte, 1 otherwise; the same rule
// for the grid and for the copy of the terminal, which was drawn by it.
void GlyphWidths(const Cell* row, int width, std::vector<std::uint8_t>& widths) {
  widths.assign(static_cast<std::size_t>(width), 1);
  for (int x = 0; x + 1 < width; ++x) {
    if (IsGbkLead(row[x].Byte) && IsGbkTrail(row[x + 1].Byte)) {
      widths[x] = 2;
      widths[x + 1] = 0;
      ++x;
    }
  }
}

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

void ScreenRenderer::AssumeBlank(int width, int height) {
  width_ = width;
  height_ = height;
  shown_.assign(static_cast<std::size_t>(width) * height, Cell{});
  cursorX_ = 0;
  cursorY_ = 0;
  sgrForeground_ = ForegroundSgr(DefaultAttribute);
  sgrBackground_ = BackgroundSgr(DefaultAttribute);
  valid_ = true;
}

void ScreenRenderer::SetColours(std::string& out, std::uint16_t attribute, bool foregroundMatters) {
  const int fg = ForegroundSgr(attribute);
  const int bg = BackgroundSgr(attribute);
  const bool fgOk = !foregroundMatters || fg == sgrForeground_;
  const bool bgOk = bg == sgrBackground_;
  if (fgOk && bgOk) return;
  if (sgrForeground_ < 0 || sgrBackground_ < 0) {
    out += "\x1b[0;";
    AppendNumber(out, fg);
    out += ';';
    AppendNumber(out, bg);
    out += 'm';
    sgrForeground_ = fg;
    sgrBackground_ = bg;
    return;
  }
  out += "\x1b[";
  if (!fgOk) {
    AppendNumber(out, fg);
    sgrForeground_ = fg;
  }
  if (!bgOk) {
    if (!fgOk) out += ';';
    AppendNumber(out, bg);
    sgrBackground_ = bg;
  }
  out += 'm';
}

void ScreenRenderer::MoveTo(std::string& out, int x, int y) {
  if (cursorX_ == x && cursorY_ == y) return;
  out += "\x1b[";
  if (cursorY_ == y) {
    AppendNumber(out, x + 1);
    out += 'G';
  } else {
    AppendNumber(out, y + 1);
    if (x != 0) {
      out += ';';
      AppendNumber(out, x + 1);
    }
    out += 'H';
  }
  cursorX_ = x;
  cursorY_ = y;
}

void ScreenRenderer::RenderRow(std::string& out, const ScreenGrid& grid, int y) {
  const int w = width_;
  const Cell* want = &grid.At(0, y);
  Cell* shown = &shown_[static_cast<std::size_t>(y) * w];

  // Runs of cells that differ, widened to whole characters on both sides:
  // a double-byte character is always sent whole, and one on the terminal is
  // never half overwritten.
  std::vector<std::uint8_t> wantWidths, shownWidths;
  GlyphWidths(want, w, wantWidths);
  GlyphWidths(shown, w, shownWidths);
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < w;) {
    if (LooksSame(want[x], shown[x])) {
      ++x;
      continue;
    }
    int a = x;
    while (x < w && !LooksSame(want[x], shown[x])) ++x;
    int b = x;
    while (a > 0 && (wantWidths[a] == 0 || shownWidths[a] == 0)) --a;
    while (b < w && (wantWidths[b] == 0 || shownWidths[b] == 0)) ++b;
    if (!runs.empty() && a - runs.back().second <= MergeGap) {
      runs.back().second = std::max(runs.back().second, b);
    } else {
      runs.emplace_back(a, b);
    }
    x = std::max(x, b);
  }
  if (runs.empty()) return;

  // Where the row ends in plain blanks, on the terminal and in the grid: a
  // run reaching into those blanks is finished with one EL.
  int wantBlankFrom = w;
  while (wantBlankFrom > 0 && IsPlainBlank(want[wantBlankFrom - 1])) --wantBlankFrom;
  int shownBlankFrom = w;
  while (shownBlankFrom > 0 && IsPlainBlank(shown[shownBlankFrom - 1])) --shownBlankFrom;

  for (auto [a, b] : runs) {
    int end = b;
    bool erase = false;
    if (b >= shownBlankFrom) {
      const int from = std::max(a, wantBlankFrom);
      if (b - from > EraseThreshold) {
        end = from;
        erase = true;
      }
    }
    MoveTo(out, a, y);
    for (int x = a; x < end;) {
      const int width = wantWidths[x] == 2 ? 2 : 1;
      const Cell& lead = want[x];
      SetColours(out, lead.Attribute, !(width == 1 && lead.Byte == ' '));
      out += codec_.Glyph(lead.Byte, width == 2 ? want[x + 1].Byte : -1);
      for (int k = 0; k < width; ++k) shown[x + k] = want[x + k];
      x += width;
    }
    // With autowrap off the cursor stays in the last column: not where the
    // next cell would be.
    cursorX_ = end < w ? end : -1;
    if (erase) {
      SetColours(out, DefaultAttribute, false);
      out += "\x1b[K";
      std::fill(shown + end, shown + w, Cell{});
    }
  }
}

std::string ScreenRenderer::Frame(const ScreenGrid& grid) { return Frame(grid, grid.Height()); }

std::string ScreenRenderer::Frame(const ScreenGrid& grid, int rows) {
  std::string out;
  rows = std::clamp(rows, 1, grid.Height());
  if (!valid_ || grid.Width() != width_ || rows != height_) {
    // Cleared in the console's default colours: black where nothing is drawn.
    out += ClearScreen;
    AssumeBlank(grid.Width(), rows);
  }
  for (int y = 0; y < height_; ++y) RenderRow(out, grid, y);
  // Leave the console's standing attribute in force between frames.
  SetColours(out, DefaultAttribute, true);
  MoveTo(out, grid.CursorX(), std::min(grid.CursorY(), height_ - 1));
  return out;
}

std::string SizeNotice(TextCodec& codec, int width, int height, int neededWidth, int neededHeight) {
  const auto size = [](int w, int h) { return std::to_string(w) + " 列、" + std::to_string(h) + " 行"; };
  std::string out(ClearScreen);
  out += codec.ToTerminal("窗口太小：至少要 " + size(neededWidth, neededHeight));
  out += "\x1b[2;1H";
  // The cursor stays after the text, where it covers nothing.
  out += codec.ToTerminal("现在是 " + size(width, height) + "，请把窗口调大");
  return out;
}

}  // namespace wConsole::detail
