// wConsole on a real console. The program must run with standard input and
// output on a console (wine-run.sh gives it one under Wine); its report
// goes to standard error so that the screen holds only what the tests put
// there. Keys are queued into the console's input with WriteConsoleInputA;
// cells are read back with ReadConsoleOutputCharacterA and
// ReadConsoleOutputAttribute.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "wConsole.h"

namespace {

HANDLE In() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE Out() { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool OnConsole() {
  DWORD mode = 0;
  return GetConsoleMode(In(), &mode) && GetConsoleMode(Out(), &mode);
}

CONSOLE_SCREEN_BUFFER_INFO Info() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  EXPECT_TRUE(GetConsoleScreenBufferInfo(Out(), &info));
  return info;
}

std::pair<int, int> Cursor() {
  const CONSOLE_SCREEN_BUFFER_INFO info = Info();
  return {info.dwCursorPosition.X, info.dwCursorPosition.Y};
}

std::string Cells(int x, int y, int count) {
  std::string text(static_cast<std::size_t>(count), '\0');
  DWORD read = 0;
  EXPECT_TRUE(ReadConsoleOutputCharacterA(Out(), text.data(), static_cast<DWORD>(count),
                                          COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)}, &read));
  text.resize(read);
  return text;
}

std::vector<WORD> Attributes(int x, int y, int count) {
  std::vector<WORD> attributes(static_cast<std::size_t>(count));
  DWORD read = 0;
  EXPECT_TRUE(ReadConsoleOutputAttribute(Out(), attributes.data(), static_cast<DWORD>(count),
                                         COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)}, &read));
  attributes.resize(read);
  return attributes;
}

// One input event as the console would queue it.
INPUT_RECORD KeyEvent(WORD virtualKey, bool down, char character = 0, DWORD controls = 0, WORD repeat = 1) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = repeat;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.uChar.AsciiChar = character;
  record.Event.KeyEvent.dwControlKeyState = controls;
  return record;
}

INPUT_RECORD MouseMove() {
  INPUT_RECORD record{};
  record.EventType = MOUSE_EVENT;
  record.Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
  return record;
}

INPUT_RECORD Focus() {
  INPUT_RECORD record{};
  record.EventType = FOCUS_EVENT;
  record.Event.FocusEvent.bSetFocus = TRUE;
  return record;
}

void Queue(const std::vector<INPUT_RECORD>& records) {
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputA(In(), records.data(), static_cast<DWORD>(records.size()), &written));
  ASSERT_EQ(written, records.size());
}

// A key press as typing gives it: down, then up.
void Press(std::vector<INPUT_RECORD>& records, WORD virtualKey, char character = 0) {
  records.push_back(KeyEvent(virtualKey, true, character));
  records.push_back(KeyEvent(virtualKey, false, character));
}

void QueueTyped(const std::string& text) {
  std::vector<INPUT_RECORD> records;
  for (const char c : text) {
    if (c == '\r') {
      Press(records, VK_RETURN, '\r');
    } else if (c >= 'a' && c <= 'z') {
      Press(records, static_cast<WORD>(c - 'a' + 'A'), c);
    } else {
      Press(records, static_cast<WORD>(VkKeyScanA(c) & 0xFF), c);
    }
  }
  Queue(records);
}

DWORD QueuedEvents() {
  DWORD count = 0;
  EXPECT_TRUE(GetNumberOfConsoleInputEvents(In(), &count));
  return count;
}

class ConsoleWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnConsole()) GTEST_SKIP() << "standard input and output must be a console";
    FlushConsoleInputBuffer(In());
    const CONSOLE_SCREEN_BUFFER_INFO info = Info();
    width_ = info.dwSize.X;
    height_ = info.dwSize.Y;
    ASSERT_GE(width_, 40);
    ASSERT_GE(height_, 12);
    ASSERT_TRUE(wConsole::ClearFrom(0, 0));
  }
  int width_ = 0;
  int height_ = 0;
};

TEST_F(ConsoleWin32, StreamAndDirectTextShareTheCursor) {
  ASSERT_TRUE(wConsole::GotoXY(0, 3));
  std::cout << "ab";  // no flush asked for: the stream hands it over by itself
  wConsole::WriteColor("XYZ", wConsole::Yellow, false);
  std::cout << "cd";
  EXPECT_EQ(Cells(0, 3, 7), "abXYZcd");
  EXPECT_EQ(Attributes(2, 3, 3), (std::vector<WORD>{14, 14, 14}));
  EXPECT_EQ(Cursor(), std::make_pair(7, 3));

  std::int16_t x = -1, y = -1;
  ASSERT_TRUE(wConsole::WhereXY(x, y));
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 3);
  wConsole::PackedCoord packed = 0;
  ASSERT_TRUE(wConsole::GetCursorCoord(packed));
  EXPECT_EQ(packed, wConsole::PackCoord(7, 3));
  ASSERT_TRUE(wConsole::SetCursorCoord(wConsole::PackCoord(4, 5)));
  EXPECT_EQ(Cursor(), std::make_pair(4, 5));
}

TEST_F(ConsoleWin32, WriteColorAddsIntensityAndAdvancesByBytes) {
  const std::pair<std::uint16_t, WORD> colours[] = {{0, 8}, {2, 10}, {4, 12}, {6, 14}, {7, 15}};
  for (const auto& [colour, attribute] : colours) {
    ASSERT_TRUE(wConsole::GotoXY(1, 2));
    wConsole::WriteColor("q", colour, false);
    EXPECT_EQ(Attributes(1, 2, 1), std::vector<WORD>{attribute}) << "colour " << colour;
  }
  // Two GBK characters: four bytes, four columns.
  ASSERT_TRUE(wConsole::GotoXY(10, 2));
  wConsole::WriteColor("\xD6\xD0\xCE\xC4", wConsole::Red, false);
  EXPECT_EQ(Cursor(), std::make_pair(14, 2));
  // Nothing to write: nothing painted, the cursor stays; a line end still comes.
  wConsole::WriteColor("", wConsole::Red, false);
  EXPECT_EQ(Cursor(), std::make_pair(14, 2));
  wConsole::WriteColor("", wConsole::Red, true);
  EXPECT_EQ(Cursor(), std::make_pair(0, 3));
}

TEST_F(ConsoleWin32, WriteColorPastTheRightEdgeWrapsWithoutScrollingOrMoving) {
  ASSERT_TRUE(wConsole::GotoXY(0, 0));
  std::cout << "top";
  const int row = 5;
  ASSERT_TRUE(wConsole::GotoXY(static_cast<std::int16_t>(width_ - 2), row));
  wConsole::WriteColor("abcd", wConsole::Green, false);
  EXPECT_EQ(Cells(width_ - 2, row, 2), "ab");
  EXPECT_EQ(Cells(0, row + 1, 2), "cd");
  EXPECT_EQ(Attributes(0, row + 1, 2), (std::vector<WORD>{10, 10}));
  // The move to a column past the edge is refused: the cursor stays.
  EXPECT_EQ(Cursor(), std::make_pair(width_ - 2, row));
  EXPECT_EQ(Cells(0, 0, 3), "top");

  // In the last row the part past the end of the buffer is dropped.
  ASSERT_TRUE(wConsole::GotoXY(static_cast<std::int16_t>(width_ - 1), static_cast<std::int16_t>(height_ - 1)));
  wConsole::WriteColor("xyz", wConsole::Green, false);
  EXPECT_EQ(Cells(width_ - 1, height_ - 1, 1), "x");
  EXPECT_EQ(Cells(0, 0, 3), "top");
}

TEST_F(ConsoleWin32, ClearFromBlanksFromItsRowAndKeepsColours) {
  for (int row = 0; row < 6; ++row) {
    ASSERT_TRUE(wConsole::GotoXY(0, static_cast<std::int16_t>(row)));
    wConsole::WriteColor("line", wConsole::Yellow, false);
  }
  ASSERT_TRUE(wConsole::GotoXY(3, 1));
  ASSERT_TRUE(wConsole::ClearFrom(0, 2));
  EXPECT_EQ(Cursor(), std::make_pair(0, 2));
  EXPECT_EQ(Cells(0, 1, 4), "line");
  for (int row = 2; row < 6; ++row) {
    EXPECT_EQ(Cells(0, row, 4), "    ") << row;
    EXPECT_EQ(Attributes(0, row, 1), std::vector<WORD>{14}) << row;
  }
}

TEST_F(ConsoleWin32, CursorOutsideTheBufferIsRefused) {
  ASSERT_TRUE(wConsole::GotoXY(2, 2));
  EXPECT_FALSE(wConsole::GotoXY(static_cast<std::int16_t>(width_), 0));
  EXPECT_FALSE(wConsole::GotoXY(0, static_cast<std::int16_t>(height_)));
  EXPECT_FALSE(wConsole::GotoXY(-1, 0));
  EXPECT_EQ(Cursor(), std::make_pair(2, 2));
}

TEST_F(ConsoleWin32, OnlyKeyDownEventsOfTheSetAreTaken) {
  Queue({KeyEvent('S', false, 's'), MouseMove(), Focus(), KeyEvent('A', true, 'a'), KeyEvent('A', false, 'a'),
         KeyEvent('S', true, 's'), KeyEvent('S', false, 's'), KeyEvent('Y', true, 'y')});
  EXPECT_EQ(wConsole::ReadKeyFrom({83}, false), 83);
  // Whatever followed stays queued for the next read.
  EXPECT_EQ(wConsole::ReadKeyFrom({89, 78, 27}, false), 89);
  EXPECT_EQ(QueuedEvents(), 0u);
}

TEST_F(ConsoleWin32, KeypadDigitsCountAsDigitsOnlyWhenMapped) {
  const wConsole::KeySet digits = {48, 49, 50, 51, 52, 53, 54, 55, 56, 57};
  Queue({KeyEvent(VK_NUMPAD7, true, '7'), KeyEvent(VK_NUMPAD7, true, '7'), KeyEvent(VK_HOME, true),
         KeyEvent('7', true, '7')});
  EXPECT_EQ(wConsole::ReadKeyFrom(digits, true), 55);
  // Unmapped it is 103, which the digits do not hold: dropped, as is the
  // keypad's 7 with Num Lock off (Home), until the main row's 7 comes.
  EXPECT_EQ(wConsole::ReadKeyFrom(digits, false), 55);
  EXPECT_EQ(QueuedEvents(), 0u);
}

TEST_F(ConsoleWin32, KeyCodesAreTheLowByteWhateverTheModifiers) {
  Queue({KeyEvent(VK_SHIFT, true, 0, SHIFT_PRESSED), KeyEvent('1', true, '!', SHIFT_PRESSED),
         KeyEvent(VK_SHIFT, true, 0, SHIFT_PRESSED), KeyEvent(0x153, true), KeyEvent('X', true, 'x', 0, 3),
         KeyEvent('Z', true, 'z')});
  EXPECT_EQ(wConsole::ReadKeyFrom({49}, true), 49);
  // An empty set takes the first key that goes down, Shift alone included.
  EXPECT_EQ(wConsole::ReadKeyFrom({}, false), VK_SHIFT);
  EXPECT_EQ(wConsole::ReadKeyFrom({}, false), 0x53);
  // One event is one press, whatever its repeat count.
  EXPECT_EQ(wConsole::ReadKeyFrom({}, false), 'X');
  EXPECT_EQ(wConsole::ReadKeyFrom({}, false), 'Z');
}

TEST_F(ConsoleWin32, WaitKeyTakesEnterEscOrSpaceAndEndsTheLine) {
  ASSERT_TRUE(wConsole::GotoXY(5, 4));
  Queue({KeyEvent('A', true, 'a'), KeyEvent(VK_RETURN, false, '\r'), KeyEvent(VK_SPACE, true, ' '),
         KeyEvent('B', true, 'b')});
  wConsole::WaitKey(true);
  EXPECT_EQ(Cursor(), std::make_pair(0, 5));
  EXPECT_EQ(QueuedEvents(), 1u);
  FlushConsoleInputBuffer(In());
}

TEST_F(ConsoleWin32, TypedLinesAreEchoedAndEndOfInputIsAnEmptyLine) {
  ASSERT_TRUE(wConsole::GotoXY(3, 6));
  QueueTyped("42\r");
  EXPECT_EQ(wConsole::ReadLine(), "42");
  EXPECT_EQ(Cells(3, 6, 2), "42");
  EXPECT_EQ(Cursor(), std::make_pair(0, 7));

  // Ctrl+Z and Enter at the prompt: an empty line, and reading goes on.
  std::vector<INPUT_RECORD> records;
  records.push_back(KeyEvent('Z', true, 0x1A, LEFT_CTRL_PRESSED));
  records.push_back(KeyEvent('Z', false, 0x1A, LEFT_CTRL_PRESSED));
  Press(records, VK_RETURN, '\r');
  Queue(records);
  EXPECT_EQ(wConsole::ReadLine(), "");
  QueueTyped("7\r");
  EXPECT_EQ(wConsole::ReadLine(), "7");
}

// The session is the run's own screen: code pages 936, a blank
// buffer of at least 80 x 25 that stream and direct text both reach, and at
// the end the user's screen, code pages and title as they were (a title in
// Chinese too, whatever the code pages). (Each test runs in a process of its
// own: the session begins once per run.)
TEST_F(ConsoleWin32, TheRunHasAScreenOfItsOwnAndGivesTheConsoleBack) {
  const HANDLE user = Out();
  const UINT inputCodePage = GetConsoleCP();
  const UINT outputCodePage = GetConsoleOutputCP();
  const UINT otherCodePage = inputCodePage == 437 ? 850 : 437;
  ASSERT_TRUE(SetConsoleCP(otherCodePage));
  ASSERT_TRUE(SetConsoleOutputCP(otherCodePage));
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleOutputCharacterA(user, "user line", 9, COORD{0, 1}, &written));
  const std::wstring userTitle = L"\u547d\u4ee4\u63d0\u793a\u7b26 - game";  // "命令提示符 - game"
  ASSERT_TRUE(SetConsoleTitleW(userTitle.c_str()));

  ASSERT_TRUE(wConsole::SetTitle("Tervaskolmirand Adjustor"));
  wConsole::BeginSession();
  char title[64] = {};
  ASSERT_GT(GetConsoleTitleA(title, sizeof title), 0u);
  EXPECT_STREQ(title, "Tervaskolmirand Adjustor");
  EXPECT_EQ(GetConsoleCP(), 936u);
  EXPECT_EQ(GetConsoleOutputCP(), 936u);
  ASSERT_NE(Out(), user);
  const CONSOLE_SCREEN_BUFFER_INFO info = Info();
  EXPECT_GE(info.dwSize.X, 80);
  EXPECT_GE(info.dwSize.Y, 25);
  EXPECT_EQ(Cells(0, 1, 9), std::string(9, ' '));
  // Wine 8's console on a terminal does not keep the text of two screen
  // buffers apart, so where the text lands is not compared here.

  wConsole::EndSession();
  EXPECT_EQ(Out(), user);
  EXPECT_EQ(GetConsoleCP(), otherCodePage);
  EXPECT_EQ(GetConsoleOutputCP(), otherCodePage);
  wchar_t titleAfter[64] = {};
  ASSERT_GT(GetConsoleTitleW(titleAfter, 64), 0u);
  EXPECT_EQ(std::wstring(titleAfter), userTitle);
  SetConsoleCP(inputCodePage);
  SetConsoleOutputCP(outputCodePage);
}

// The report on standard error, one line per test and failure, with the
// closing count.
class ErrorStreamPrinter : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& test) override {
    std::fprintf(stderr, "[ RUN      ] %s.%s\n", test.test_suite_name(), test.name());
  }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (result.type() == ::testing::TestPartResult::kSuccess) return;
    std::fprintf(stderr, "%s:%d: %s\n%s\n", result.file_name() ? result.file_name() : "?", result.line_number(),
                 result.skipped() ? "Skipped" : "Failure", result.message());
  }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    const char* verdict = test.result()->Skipped() ? "  SKIPPED " : test.result()->Passed() ? "       OK " : "  FAILED  ";
    std::fprintf(stderr, "[%s] %s.%s\n", verdict, test.test_suite_name(), test.name());
  }
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    std::fprintf(stderr, "%d passed, %d failed, %d skipped\n", unit.successful_test_count(), unit.failed_test_count(),
                 unit.skipped_test_count());
    std::fflush(stderr);
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  delete listeners.Release(listeners.default_result_printer());
  listeners.Append(new ErrorStreamPrinter);
  return RUN_ALL_TESTS();
}
