// The renderer's frames, played into a terminal emulator (libvterm): after
// every frame the terminal must show exactly the grid, and a frame must send
// only what changed.
#include "ScreenRenderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>

#include "TestText.h"

using namespace wConsole::detail;

namespace {

constexpr int W = 20;
constexpr int H = 6;

// A terminal emulator the frames are played into.
class Emulator {
 public:
  explicit Emulator(bool autowrap) : vt_(vterm_new(H, W)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    if (!autowrap) Play("\x1b[?7l");
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Play(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }

  std::string Row(int y) const {
    std::string text;
    for (int x = 0; x < W; ++x) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{y, x}, &cell);
      TestText::AppendUtf8(text, cell.chars[0] == 0 ? ' ' : cell.chars[0]);
      if (cell.width == 2) ++x;
    }
    return text;
  }

  // -1 for the default colour, else the console attribute's colour number.
  int Foreground(int x, int y) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{y, x}, &cell);
    if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) return -1;
    const int index = cell.fg.indexed.idx;
    return (index & 0xA) | ((index & 1) << 2) | ((index & 4) >> 2);
  }

  // -1 for the default colour, else the console attribute's colour number.
  int Background(int x, int y) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{y, x}, &cell);
    if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) return -1;
    const int index = cell.bg.indexed.idx;
    return (index & 0xA) | ((index & 1) << 2) | ((index & 4) >> 2);
  }

  bool Blank(int x, int y) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{y, x}, &cell);
    return cell.chars[0] == 0 || cell.chars[0] == ' ' || cell.chars[0] == static_cast<uint32_t>(-1);
  }

  std::pair<int, int> Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col, pos.row};
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// After any sequence of frames the terminal must look as if the grid had
// just been drawn whole: the same text, colours and cursor as a terminal that
// got one full frame of it from a renderer that knew nothing before. What a
// full frame shows is pinned by the tests with fixed texts below.
void ExpectShowsGrid(const Emulator& term, const ScreenGrid& g, TextCodec& codec, bool autowrap,
                     const std::string& when) {
  Emulator whole(autowrap);
  ScreenRenderer fresh(codec);
  fresh.Invalidate();
  whole.Play(fresh.Frame(g));
  for (int y = 0; y < H; ++y) {
    ASSERT_EQ(term.Row(y), whole.Row(y)) << "row " << y << " " << when;
    for (int x = 0; x < W; ++x) {
      if (whole.Blank(x, y)) continue;  // a blank shows no colour
      ASSERT_EQ(term.Foreground(x, y), whole.Foreground(x, y)) << "cell " << x << "," << y << " " << when;
    }
  }
  ASSERT_EQ(term.Cursor(), whole.Cursor()) << when;
  ASSERT_EQ(term.Cursor(), std::make_pair(g.CursorX(), g.CursorY())) << when;
}

class ScreenRendererTest : public testing::Test {
 protected:
  TextCodec codec{"UTF-8"};
  ScreenGrid grid{W, H};
  ScreenRenderer renderer{codec};
  Emulator term{false};

  // As at the start of a session: the terminal has just been cleared in the
  // console's default colours.
  void SetUp() override {
    term.Play("\x1b[0;37;40m\x1b[H\x1b[2J");
    renderer.AssumeBlank(W, H);
  }

  std::string Frame() {
    const std::string frame = renderer.Frame(grid);
    term.Play(frame);
    ExpectShowsGrid(term, grid, codec, false, "after a frame");
    return frame;
  }
};

TEST_F(ScreenRendererTest, FirstFrameSendsOnlyTheText) {
  grid.GotoXY(3, 2);
  grid.Stream("menu");
  const std::string frame = Frame();
  EXPECT_EQ(frame, "\x1b[3;4Hmenu");
}

TEST_F(ScreenRendererTest, UnchangedFrameSendsNothing) {
  grid.Stream("line one\r\nline two");
  grid.PutText("X", 14);
  Frame();
  // The application redraws the same page: cursor home, clear, draw again.
  grid.GotoXY(0, 0);
  grid.ClearFrom(0, 0);
  grid.Stream("line one\r\nline two");
  grid.PutText("X", 14);
  EXPECT_EQ(Frame(), "");
}

TEST_F(ScreenRendererTest, OnlyChangedCellsAreSent) {
  grid.Stream("(0)   value\r\nsecond row");
  Frame();
  grid.GotoXY(1, 0);
  grid.Stream("5");
  grid.GotoXY(0, 1);
  const std::string frame = Frame();
  EXPECT_EQ(frame, "\x1b[1;2H5\x1b[2H");
}

TEST_F(ScreenRendererTest, ColourChangesOnlyWhereTheAttributeChanges) {
  grid.PutText("AB", 14);
  grid.PutText("CD", 14);
  grid.PutText("E", 8);
  grid.Stream("f");
  const std::string frame = Frame();
  // One SGR for the yellow run, one for grey, one back to light grey.
  EXPECT_EQ(frame, "\x1b[93mABCD\x1b[90mE\x1b[37mf");
  // Only the colour of a cell changes: that cell is sent again.
  grid.GotoXY(0, 0);
  grid.PutText("A", 12);
  grid.GotoXY(6, 0);
  EXPECT_EQ(Frame(), "\x1b[1G\x1b[91mA\x1b[37m\x1b[7G");
}

TEST_F(ScreenRendererTest, DoubleByteCharacterIsSentWholeAsUtf8) {
  grid.Stream("\xD6\xD0\xCE\xC4");  // two Chinese characters
  EXPECT_EQ(Frame(), "\xe4\xb8\xad\xe6\x96\x87");
  // Only the trail byte of the second character changes: it is sent whole.
  grid.GotoXY(3, 0);
  grid.PutText("\xC5", 7);
  grid.GotoXY(4, 0);
  const std::string frame = Frame();
  EXPECT_NE(frame.find("\x1b[3G"), std::string::npos);
  EXPECT_EQ(term.Row(0), "\xe4\xb8\xad\xe9\x97\xbb" + std::string(W - 4, ' '));  // the second one is now another
}

TEST_F(ScreenRendererTest, GbkPairsShowAsCharactersAndStrayBytesAsQuestionMarks) {
  // A Chinese character, a wide one between brackets, a narrow one (the
  // middle dot, which keeps its second cell blank), a lead byte before a byte
  // that cannot follow it, and a lead byte in the last column.
  grid.Stream("\xD6\xD0(\xCA\xC7)\xA1\xA4\xB0\x20x");
  grid.GotoXY(W - 3, 1);
  grid.Stream("ab\xD6");
  grid.FinishStream();
  Frame();
  EXPECT_EQ(term.Row(0), "\xe4\xb8\xad(\xe6\x98\xaf)\xc2\xb7 ? x" + std::string(W - 11, ' '));
  EXPECT_EQ(term.Row(1), std::string(W - 3, ' ') + "ab?");
}

TEST_F(ScreenRendererTest, ControlBytesShowAsQuestionMarks) {
  grid.PutText("a\x01\x1b\x7f" "b", 7);
  Frame();
  EXPECT_EQ(term.Row(0).substr(0, 5), "a???b");
}

TEST_F(ScreenRendererTest, RowEndsAreErased) {
  grid.Stream("a long line of text");
  Frame();
  grid.ClearFrom(0, 0);
  grid.Stream("a");
  const std::string frame = Frame();
  EXPECT_EQ(frame, "\x1b[3G\x1b[K\x1b[2G");
}

TEST_F(ScreenRendererTest, InvalidateRepaintsEverything) {
  grid.Stream("kept");
  Frame();
  renderer.Invalidate();
  const std::string frame = Frame();
  EXPECT_EQ(frame.rfind("\x1b[0;37;40m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(frame.find("kept"), std::string::npos);
}

// The console's palette on any terminal: the clear paints black, the
// default attribute is light grey, a coloured background its own colour.
TEST_F(ScreenRendererTest, EveryCellIsPaintedInTheConsolesColours) {
  grid.Stream("plain");
  grid.PutText("Y", 6 | 8);
  grid.PutText("B", 7 | (1 << 4));
  renderer.Invalidate();
  Frame();
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const int expected = x == 6 && y == 0 ? 1 : 0;  // blue behind "B", black elsewhere
      ASSERT_EQ(term.Background(x, y), expected) << "cell " << x << "," << y;
    }
  }
  EXPECT_EQ(term.Foreground(0, 0), 7);
  EXPECT_EQ(term.Foreground(5, 0), 14);
}

// A terminal one row shorter than the grid shows its first rows; the last
// row is never sent, and the cursor stays on the terminal.
TEST_F(ScreenRendererTest, AShorterTerminalGetsTheFirstRows) {
  grid.GotoXY(0, H - 1);
  grid.Stream("last");
  grid.GotoXY(0, H - 2);
  grid.Stream("shown");
  renderer.Invalidate();
  const std::string frame = renderer.Frame(grid, H - 1);
  term.Play(frame);
  EXPECT_EQ(frame.find("last"), std::string::npos);
  EXPECT_EQ(term.Row(H - 2).substr(0, 5), "shown");
  EXPECT_EQ(term.Row(H - 1), std::string(W, ' '));
  EXPECT_EQ(term.Cursor(), std::make_pair(5, H - 2));
}

// Random pages of text, colours, Chinese characters, clears and scrolls: the
// terminal shows the grid after every frame, with autowrap off (a session)
// and on (output without a session).
TEST(ScreenRendererRandom, TerminalAlwaysShowsTheGrid) {
  const std::string pieces[] = {"menu", "\xD6\xD0\xCE\xC4", "(\xCA\xC7)", " ", "\xA1\xA4", "x\x01y",
                                "==========", "\xD6", "\xB0\xA1" "ab", "12345678901234567890123"};
  for (bool autowrap : {false, true}) {
    TextCodec codec("UTF-8");
    ScreenGrid grid(W, H);
    ScreenRenderer renderer(codec);
    Emulator term(autowrap);
    std::mt19937 random(autowrap ? 7 : 11);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int frame = 0; frame < 300; ++frame) {
      for (int op = pick(6); op >= 0; --op) {
        switch (pick(6)) {
          case 0: grid.Stream(pieces[pick(10)]); break;
          case 1: grid.PutText(pieces[pick(10)], static_cast<std::uint16_t>(pick(8) | 8)); break;
          case 2: grid.GotoXY(pick(W), pick(H)); break;
          case 3: grid.ClearFrom(pick(3) == 0 ? pick(W) : 0, pick(H)); break;
          case 4: grid.Stream(pick(2) ? "\n" : "\r"); break;
          default: grid.PutText(pieces[pick(10)], 7); break;
        }
      }
      if (pick(40) == 0) renderer.Invalidate();
      grid.FinishStream();
      term.Play(renderer.Frame(grid));
      ExpectShowsGrid(term, grid, codec, autowrap,
                      "in frame " + std::to_string(frame) + (autowrap ? " (autowrap)" : ""));
      if (HasFatalFailure()) return;
      EXPECT_EQ(renderer.Frame(grid), "");
    }
  }
}

}  // namespace

// Every 16-bit attribute is a console attribute, all bits set included: a
// double-byte character in it is still drawn as one character.
TEST_F(ScreenRendererTest, DoubleByteCharacterInEveryAttributeBitShowsWhole) {
  grid.PutText("\xD6\xD0", 0xFFFF);
  Frame();
  EXPECT_EQ(term.Row(0).substr(0, 3), "\xE4\xB8\xAD");
}

// A cell in that attribute is as known as any other once it is drawn: the
// renderer's copy of the terminal must pair its bytes as the terminal did.
// Here the first character takes the first two cells, so the small numerals
// behind it (A2 A2, one column wide with a blank after) start at column 2;
// when the next frame changes only the cells before them, the numerals stay
// where they are and none is left half overwritten.
TEST_F(ScreenRendererTest, CharacterInEveryAttributeBitKeepsTheNextCharactersInPlace) {
  grid.PutText("\x90", 0xFFFF);
  grid.PutText("\xA2\xA2\xA2\xA2\xA2\xA2", 7);
  Frame();
  ASSERT_EQ(term.Row(0).substr(0, 12), "\xE6\x82\xBD\xE2\x85\xB1 \xE2\x85\xB1 ?");
  grid.GotoXY(1, 0);
  grid.PutText("\x6F ", 7);
  Frame();
  EXPECT_EQ(term.Row(0).substr(0, 13), "\xE6\x81\x9B \xE2\x85\xB1 \xE2\x85\xB1  ");
}
