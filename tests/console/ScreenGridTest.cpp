// The grid changes exactly as the console's screen buffer does.
#include "ScreenGrid.h"

#include <gtest/gtest.h>

#include <string>

using namespace wConsole::detail;

namespace {

std::string Row(const ScreenGrid& g, int y) {
  std::string row;
  for (int x = 0; x < g.Width(); ++x) row += static_cast<char>(g.At(x, y).Byte);
  return row;
}

std::string Attributes(const ScreenGrid& g, int y, int from, int count) {
  std::string out;
  for (int x = from; x < from + count; ++x) out += std::to_string(g.At(x, y).Attribute) + " ";
  return out;
}

std::pair<int, int> Cursor(const ScreenGrid& g) { return {g.CursorX(), g.CursorY()}; }

TEST(ScreenGrid, StreamTextAroundAColouredPieceSharesTheRow) {
  ScreenGrid g(10, 3);
  g.Stream("ab");
  EXPECT_TRUE(g.PutText("XY", 14));
  g.Stream("cd");
  EXPECT_EQ(Row(g, 0), "abXYcd    ");
  EXPECT_EQ(Attributes(g, 0, 0, 6), "7 7 14 14 7 7 ");
  EXPECT_EQ(Cursor(g), std::make_pair(6, 0));
}

TEST(ScreenGrid, CarriageReturnAndLineFeed) {
  ScreenGrid g(10, 3);
  g.Stream("abc\rX\nY");
  EXPECT_EQ(Row(g, 0), "Xbc       ");
  EXPECT_EQ(Row(g, 1), "Y         ");  // LF ends the line: column 0 of the next row
  EXPECT_EQ(Cursor(g), std::make_pair(1, 1));
}

TEST(ScreenGrid, WrapsAtTheRightEdgeWithoutSplittingADoubleByteCharacter) {
  ScreenGrid g(10, 3);
  g.Stream("123456789");
  g.Stream("\xD6");  // a lead byte waits for its trail, even across writes
  g.Stream("\xD0" "a");
  EXPECT_EQ(Row(g, 0), "123456789 ");
  EXPECT_EQ(Row(g, 1), "\xD6\xD0" "a       ");
  EXPECT_EQ(Cursor(g), std::make_pair(3, 1));

  ScreenGrid plain(10, 3);
  plain.Stream("0123456789x");
  EXPECT_EQ(Row(plain, 1), "x         ");
  EXPECT_EQ(Cursor(plain), std::make_pair(1, 1));
}

TEST(ScreenGrid, LoneLeadByteIsWrittenBeforeAnyOtherOperation) {
  ScreenGrid g(10, 3);
  g.Stream("a\xD6");
  EXPECT_EQ(Cursor(g), std::make_pair(1, 0));
  g.FinishStream();
  EXPECT_EQ(Row(g, 0), "a\xD6        ");
  EXPECT_EQ(Cursor(g), std::make_pair(2, 0));
}

TEST(ScreenGrid, WriteColorPastTheRightEdgeContinuesBelowAndKeepsTheCursor) {
  ScreenGrid g(10, 3);
  g.Stream("top");
  ASSERT_TRUE(g.GotoXY(7, 1));
  EXPECT_FALSE(g.PutText("ABCDE", 12));
  EXPECT_EQ(Row(g, 1), "       ABC");
  EXPECT_EQ(Row(g, 2), "DE        ");
  EXPECT_EQ(Attributes(g, 2, 0, 2), "12 12 ");
  EXPECT_EQ(Cursor(g), std::make_pair(7, 1));  // column 12 is outside: refused
  // A line end then goes to the row below the starting row.
  g.Stream("\n");
  EXPECT_EQ(Cursor(g), std::make_pair(0, 2));

  // In the last row the rest is dropped and nothing scrolls.
  ASSERT_TRUE(g.GotoXY(8, 2));
  EXPECT_FALSE(g.PutText("WXYZ", 14));
  EXPECT_EQ(Row(g, 2), "DE      WX");
  EXPECT_EQ(Row(g, 0), "top       ");
  EXPECT_EQ(Cursor(g), std::make_pair(8, 2));
}

TEST(ScreenGrid, WriteColorEndingAtTheEdgeLeavesTheCursorAtItsStart) {
  ScreenGrid g(10, 3);
  ASSERT_TRUE(g.GotoXY(6, 0));
  EXPECT_FALSE(g.PutText("ABCD", 10));
  EXPECT_EQ(Row(g, 0), "      ABCD");
  EXPECT_EQ(Row(g, 1), "          ");
  EXPECT_EQ(Cursor(g), std::make_pair(6, 0));
}

TEST(ScreenGrid, WriteColorAdvancesByBytesAndEmptyTextChangesNothing) {
  ScreenGrid g(10, 3);
  EXPECT_TRUE(g.PutText("\xD6\xD0\xCE\xC4", 6));  // two Chinese characters: four columns
  EXPECT_EQ(Cursor(g), std::make_pair(4, 0));
  EXPECT_TRUE(g.PutText("", 4));
  EXPECT_EQ(Cursor(g), std::make_pair(4, 0));
  EXPECT_EQ(g.At(4, 0), Cell{});
}

TEST(ScreenGrid, ClearFromKeepsRowsAboveAndColours) {
  ScreenGrid g(10, 4);
  for (int y = 0; y < 4; ++y) {
    g.GotoXY(0, static_cast<std::int16_t>(y));
    g.PutText("row" + std::to_string(y), 14);
  }
  ASSERT_TRUE(g.ClearFrom(0, 2));
  EXPECT_EQ(Row(g, 0), "row0      ");
  EXPECT_EQ(Row(g, 1), "row1      ");
  EXPECT_EQ(Attributes(g, 1, 0, 1), "14 ");
  EXPECT_EQ(Row(g, 2), "          ");
  EXPECT_EQ(Row(g, 3), "          ");
  EXPECT_EQ(Attributes(g, 2, 0, 4), "14 14 14 14 ");  // blanked, colour kept
  EXPECT_EQ(Cursor(g), std::make_pair(0, 2));
}

TEST(ScreenGrid, ClearFromInsideARowBlanksToTheEnd) {
  ScreenGrid g(4, 3);
  g.Stream("abcdefghijk");
  ASSERT_TRUE(g.ClearFrom(1, 1));  // 12 - 1 cells wanted, cut off at the end
  EXPECT_EQ(Row(g, 0), "abcd");
  EXPECT_EQ(Row(g, 1), "e   ");
  EXPECT_EQ(Row(g, 2), "    ");
}

TEST(ScreenGrid, OutsideTheGridIsRefused) {
  ScreenGrid g(10, 3);
  g.Stream("ab");
  EXPECT_FALSE(g.GotoXY(10, 0));
  EXPECT_FALSE(g.GotoXY(0, 3));
  EXPECT_FALSE(g.GotoXY(-1, 0));
  EXPECT_FALSE(g.ClearFrom(0, 3));
  EXPECT_EQ(Cursor(g), std::make_pair(2, 0));
  EXPECT_EQ(Row(g, 0), "ab        ");
  EXPECT_TRUE(g.GotoXY(9, 2));
}

TEST(ScreenGrid, StreamScrollsAtTheBottom) {
  ScreenGrid g(4, 3);
  g.Stream("a\nb\nc");
  g.PutText("X", 12);
  g.Stream("\nd");
  EXPECT_EQ(Row(g, 0), "b   ");
  EXPECT_EQ(Row(g, 1), "cX  ");
  EXPECT_EQ(Attributes(g, 1, 1, 1), "12 ");  // colours scroll with their text
  EXPECT_EQ(Row(g, 2), "d   ");
  EXPECT_EQ(Cursor(g), std::make_pair(1, 2));
  // Filling the last cell of the last row scrolls too.
  g.Stream("efg");
  EXPECT_EQ(Row(g, 1), "defg");
  EXPECT_EQ(Row(g, 2), "    ");
  EXPECT_EQ(Cursor(g), std::make_pair(0, 2));
}

TEST(ScreenGrid, ResizeKeepsTheTopLeftAndTheCursorInside) {
  ScreenGrid g(6, 4);
  g.Stream("abcde\nxyz");
  g.GotoXY(5, 3);
  g.Resize(4, 2);
  EXPECT_EQ(Row(g, 0), "abcd");
  EXPECT_EQ(Row(g, 1), "xyz ");
  EXPECT_EQ(Cursor(g), std::make_pair(3, 1));
}

// A narrower grid never keeps half a double-byte character at its edge; a
// character that still fits whole stays.
TEST(ScreenGrid, ResizeBlanksACharacterCutByTheNewEdge) {
  ScreenGrid g(6, 2);
  g.Stream("ab\xD6\xD0\xCE\xC4");  // two Chinese characters in columns 2..5
  g.Stream("\xD6\xD0xyz");
  g.Resize(5, 2);
  EXPECT_EQ(Row(g, 0), "ab\xD6\xD0 ");
  EXPECT_EQ(Row(g, 1), "\xD6\xD0xyz");
}

// A terminal may report any size up to 65535 x 65535: the grid stays within
// what a screen can show, and its cells and cursor stay usable.
TEST(ScreenGrid, AnAbsurdSizeIsClampedAtStartAndOnResize) {
  ScreenGrid g(65535, 65535);
  EXPECT_EQ(g.Width(), MaxGridWidth);
  EXPECT_EQ(g.Height(), MaxGridHeight);
  g.Resize(80, 25);
  g.Stream("kept");
  g.Resize(65535, 65535);
  EXPECT_EQ(g.Width(), MaxGridWidth);
  EXPECT_EQ(g.Height(), MaxGridHeight);
  EXPECT_EQ(Row(g, 0).substr(0, 4), "kept");
  EXPECT_TRUE(g.GotoXY(MaxGridWidth - 1, MaxGridHeight - 1));
  EXPECT_FALSE(g.GotoXY(MaxGridWidth, 0));
}

}  // namespace
