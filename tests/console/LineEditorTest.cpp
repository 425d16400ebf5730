// The line editor: keys in, the line read and the row shown out.
#include "LineEditor.h"

#include <gtest/gtest.h>

#include <string>

#include "InputQueue.h"

using namespace wConsole::detail;

namespace {

struct EditCase {
  const char* name;
  std::string keys;   // bytes as a UTF-8 terminal sends them
  std::string line;   // the line read (GBK; ASCII here)
  std::string shown;  // the row from the prompt on, trailing blanks removed
  int cursor;         // the cursor's column after the last key, counted from the prompt
  std::string later = {};  // typed after a pause (after an Esc wait ran out)
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

constexpr int Width = 80;
constexpr int PromptEnd = 40;

std::string RowFrom(const ScreenGrid& grid, int x, int y) {
  std::string row;
  for (int i = x; i < grid.Width(); ++i) row += static_cast<char>(grid.At(i, y).Byte);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

class LineEditing : public testing::TestWithParam<EditCase> {};

TEST_P(LineEditing, ReadsWhatItShows) {
  const EditCase& c = GetParam();
  ScreenGrid grid(Width, 25);
  grid.GotoXY(PromptEnd, 22);
  LineEdit line = StartLine(grid);
  InputQueue queue;
  queue.Append(c.keys);
  bool laterTyped = false;
  const FillFunction fill = [&](int timeoutMs) {
    if (timeoutMs >= 0 || laterTyped || c.later.empty()) return timeoutMs >= 0 ? FillResult::Timeout : FillResult::Ended;
    laterTyped = true;
    queue.Append(c.later);
    return FillResult::Got;
  };
  bool ended = false;
  while (const auto key = TakeKey(queue, fill)) {
    if (ApplyKey(line, *key, key->TextView(), Width) == EditStep::Ended) {
      ended = true;
      break;
    }
    DrawLine(line, grid);
  }
  DrawLine(line, grid);
  EXPECT_TRUE(ended);
  EXPECT_EQ(line.Text, c.line);
  EXPECT_EQ(RowFrom(grid, PromptEnd, 22), c.shown);
  EXPECT_EQ(grid.CursorX() - PromptEnd, c.cursor);
}

const std::string Left = "\x1b[D", Right = "\x1b[C", Home = "\x1b[H", End = "\x1bOF", Delete = "\x1b[3~";

INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    testing::Values(EditCase{"Plain", "42\r", "42", "42", 2},
                    EditCase{"KeypadDigitsAndEnter", "\x1bOt\x1bOr\x1bOM", "42", "42", 2},
                    EditCase{"KeypadOperators", "\x1bOm\x1bOq\x1bOn\x1bOM", "-1.", "-1.", 3},
                    EditCase{"BackspaceAndDel", "123\x7f\x08" "9\r", "19", "19", 2},
                    EditCase{"TypeAheadWithBackspace", "49\x7f" "33\r", "433", "433", 3},
                    EditCase{"EscClears", "123\x1b", "7", "7", 1, "7\r"},
                    EditCase{"CtrlUClears", "123\x15" "8\r", "8", "8", 1},
                    EditCase{"LeftInserts", "13" + Left + "2\r", "123", "123", 2},
                    EditCase{"HomeEnd", "23" + Home + "1" + End + "4\r", "1234", "1234", 4},
                    EditCase{"DeleteRight", "1x2" + Left + Left + Delete + "\r", "12", "12", 1},
                    EditCase{"BackspaceAtStart", Home + "\x7f" "5\r", "5", "5", 1},
                    EditCase{"RightAtEnd", "5" + Right + Right + "6\r", "56", "56", 2},
                    EditCase{"ArrowsUpDownIgnored", "1\x1b[A\x1b[B" "2\r", "12", "12", 2},
                    EditCase{"SequencesTypeNothing", "1\x1b[200~" "2\x1b[201~\x1b]0;x\x07\r", "12", "12", 2},
                    EditCase{"CtrlDOnEmptyLine", "\x04", "", "", 0},
                    EditCase{"CtrlDWithTextIgnored", "7\x04\r", "7", "7", 1},
                    EditCase{"OtherCtrlIgnored", "1\x01\x13" "2\r", "12", "12", 2},
                    EditCase{"LineFeedEnds", "9\n", "9", "9", 1},
                    // 39 cells fit between the prompt and the last column.
                    EditCase{"OverLongRefused", std::string(45, '7') + "\r", std::string(39, '7'), std::string(39, '7'), 39}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// A double-byte character is edited as one: one Backspace removes both bytes.
TEST(LineEditor, DoubleByteCharacterIsOneUnit) {
  ScreenGrid grid(Width, 25);
  LineEdit line = StartLine(grid);
  DecodedKey key;
  key.Result = DecodedKey::Key;
  ApplyKey(line, key, "\xD6\xD0", Width);
  ApplyKey(line, key, "1", Width);
  DecodedKey left = DecodeKey("\x1b[D", false, InputCoding::Utf8);
  ApplyKey(line, left, "", Width);
  ApplyKey(line, left, "", Width);
  EXPECT_EQ(line.Cursor, 0u);
  DecodedKey del = DecodeKey("\x1b[3~", false, InputCoding::Utf8);
  ApplyKey(line, del, "", Width);
  EXPECT_EQ(line.Text, "1");
}

// A narrower grid cuts the line where it no longer fits, so what is shown
// stays what is read.
TEST(LineEditor, FitCutsToTheNewWidth) {
  ScreenGrid grid(120, 25);
  grid.GotoXY(70, 3);
  LineEdit line = StartLine(grid);
  line.Text = std::string(40, '5');
  line.Cursor = 40;
  FitLine(line, 80);
  EXPECT_EQ(line.Text, std::string(9, '5'));
  EXPECT_EQ(line.Cursor, 9u);
}

}  // namespace
