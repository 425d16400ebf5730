// The program's plain text on a real console, read back by what the console
// shows: the cells (ReadConsoleOutputCharacterW) and the cursor. Runs in
// wconsole_win32_tests, on the console wine-run.sh gives it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/PlainText.h"

namespace {

HANDLE Out() { return GetStdHandle(STD_OUTPUT_HANDLE); }

COORD CursorNow() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  EXPECT_TRUE(GetConsoleScreenBufferInfo(Out(), &info));
  return info.dwCursorPosition;
}

// The characters in the cells from (x, y) on, without the blanks after
// them; a wide character's second cell, where the console keeps it as a
// copy, is left out.
std::wstring CellsAt(SHORT x, SHORT y, DWORD count) {
  std::wstring cells(count, L'\0');
  DWORD read = 0;
  EXPECT_TRUE(ReadConsoleOutputCharacterW(Out(), cells.data(), count, COORD{x, y}, &read));
  cells.resize(read);
  std::wstring shown;
  for (const wchar_t c : cells) {
    if (c >= 0x2E80 && !shown.empty() && shown.back() == c) continue;
    shown += c;
  }
  // A console that gives a wide character once reads blanks after the text.
  while (!shown.empty() && shown.back() == L' ') shown.pop_back();
  return shown;
}

// A console whose line feed only moves down (as a program's session may set
// it) shows where the writer forgot the carriage return.
class ConsoleText : public testing::Test {
 protected:
  void SetUp() override {
    DWORD mode = 0;
    if (!GetConsoleMode(Out(), &mode)) GTEST_SKIP() << "standard output is no console";
    mode_ = mode;
    // Without the automatic return after a line feed, so that a writer
    // that forgot the carriage return leaves the next text off column 0.
    // (Wine's console accepts the mode but returns all the same: there the
    // cells check the characters, and the column only what Wine does.)
    if (!SetConsoleMode(Out(), mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                   DISABLE_NEWLINE_AUTO_RETURN)) {
      SetConsoleMode(Out(), mode | ENABLE_PROCESSED_OUTPUT | DISABLE_NEWLINE_AUTO_RETURN);
    }
  }
  void TearDown() override {
    if (mode_ != 0) SetConsoleMode(Out(), mode_);
  }
  DWORD mode_ = 0;
};

// UTF-8 text (a settings file's) and the program's GBK text: the same
// Chinese characters in the cells, and a line end at column 3 puts the next
// text at column 0 of the next row.
TEST_F(ConsoleText, ChineseTextAndALineEndAtColumnThreeReadBackFromTheCells) {
  struct Case {
    Adjustor::TextForm Form;
    std::string Text;  // "中文" in the form's bytes, then a line end
  };
  const Case cases[] = {
      {Adjustor::TextForm::Utf8, "\xE4\xB8\xAD\xE6\x96\x87\n"},
      {Adjustor::TextForm::Gbk, "\xD6\xD0\xCE\xC4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Form));
    ASSERT_TRUE(Adjustor::WriteText(Adjustor::StandardStream::Output, "\n", Adjustor::TextForm::Gbk));
    ASSERT_TRUE(Adjustor::WriteText(Adjustor::StandardStream::Output, "abc", Adjustor::TextForm::Gbk));
    const COORD start = CursorNow();
    ASSERT_EQ(start.X, 3);
    ASSERT_TRUE(Adjustor::WriteText(Adjustor::StandardStream::Output, c.Text, c.Form));
    ASSERT_TRUE(Adjustor::WriteText(Adjustor::StandardStream::Output, "x", Adjustor::TextForm::Gbk));
    const COORD end = CursorNow();
    EXPECT_EQ(CellsAt(0, end.Y, 1), L"x");
    EXPECT_EQ(end.X, 1) << "the line end returned to column 0";
    EXPECT_EQ(CellsAt(3, end.Y - 1, 4), L"\x4E2D\x6587");
    EXPECT_EQ(CellsAt(0, end.Y - 1, 3), L"abc");
  }
}

}  // namespace
