// Keys as terminals send them, end to end: sequences that must never act,
// Alt and Ctrl with a key, the line editor at a number prompt, and a
// terminal smaller than the screens.
#include <termios.h>

#include "AdjustorSession.h"
#include "ScreenRows.h"

namespace AdjustorTest {
namespace {

using KeyInput = AdjustorSession;

const std::string Left = "\x1b[D", Home = "\x1b[H", End = "\x1b[F", Delete = "\x1b[3~";
const std::string KeypadEnter = "\x1bOM";

bool AtMainMenu(TestTerminal::Session& screen) { return screen.WaitForCursor(33, MainRows.Choice); }

// Key 4 at the main menu: the prompt of the percentage, waiting for a number.
testing::AssertionResult OpenPercentPrompt(TestTerminal::Session& screen) {
  screen.Send("4");
  return screen.WaitForText(MainRows.Answer, PercentPrompt);
}

struct Noise {
  const char* Name;
  std::string Bytes;
};

class LeakingSequences : public AdjustorSession, public testing::WithParamInterface<Noise> {};

// Each of these once leaked digits and letters that opened a command and
// answered it. Now nothing happens, and Main.exe keeps its bytes.
TEST_P(LeakingSequences, DoNothingAtTheMainMenu) {
  MakeGameFile();
  const auto before = GameBytes();
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  screen.Send(GetParam().Bytes);
  screen.Settle();
  ExpectRows(MainRows.Title, DefaultMainMenu());
  EXPECT_EQ(screen.RowText(MainRows.Answer), "");
  EXPECT_EQ(screen.Cursor(), std::make_pair(33, MainRows.Choice));
  EXPECT_EQ(GameBytes(), before);
  // The next key is read as usual, and nothing was edited.
  EXPECT_TRUE(ExitQuestionIn(Yellow));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LeakingSequences,
    testing::Values(Noise{"LongParameters", "\x1b[" + std::string(40, '9') + "y"},
                    Noise{"VeryLongParameters", "\x1b[" + std::string(3000, '9') + "y"},
                    Noise{"DeviceAttributes", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
                    Noise{"OldMouseReport", "\x1b[M 9y"},
                    Noise{"ColourReply", "\x1b]11;rgb:9999/0000/0000\x1b\\"},
                    Noise{"StatusReply", "\x1bP1$r9y\x1b\\"},
                    Noise{"PasteMarkers", "\x1b[200~\x1b[201~"}),
    [](const testing::TestParamInfo<Noise>& info) { return info.param.Name; });

TEST_F(KeyInput, AltAndCtrlWithAKeyGiveThatKey) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  // Alt+Y is Y, which the main menu does not take: no exit question, no end.
  screen.Send("\x1by");
  screen.Settle();
  EXPECT_EQ(screen.RowText(MainRows.Answer), "");
  // Alt+1 opens switch 1, Alt+Y answers it.
  screen.Send("\x1b" "1");
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, YesNo));
  screen.Send("\x1by");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(1), U8(u8"(是)")));
  ASSERT_TRUE(AtMainMenu(screen));
  // Ctrl+S is S (flow control is off, so it freezes nothing) and Ctrl+Y is Y;
  // at the question Ctrl+S is a key the question does not take.
  EXPECT_EQ(screen.TermiosNow().c_iflag & IXON, 0u);
  screen.Send("\x13");
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, U8(u8"确认保存修改到文件吗？") + YesNo));
  screen.Send("\x13");
  screen.Settle();
  EXPECT_EQ(screen.RowText(MainRows.Answer).find(SaveSucceeded), std::string::npos);
  screen.Send("\x19");
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, Saved));
  screen.Send(Enter);
  ASSERT_TRUE(AtMainMenu(screen));
  EXPECT_EQ(PositionInFile(xData::RulerMayBeStrategist), 0);
  // A lone Esc is still Esc.
  EXPECT_TRUE(ExitQuestionIn(Yellow));
}

struct Editing {
  const char* Name;
  std::string Keys;   // typed after the prompt shows, before the line ends
  std::string Shown;  // the text after the prompt then
  int Cursor;         // the cursor's column then, counted from the prompt's end
  int Stored;         // the percentage after the line ends
  std::string LineEnd = Enter;
};

class NumberEditing : public AdjustorSession, public testing::WithParamInterface<Editing> {};

// Keys in, the row shown and the value stored out: they always agree.
TEST_P(NumberEditing, StoresWhatItShows) {
  const Editing& e = GetParam();
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  ASSERT_TRUE(OpenPercentPrompt(screen));
  const int start = Columns(PercentPrompt);
  screen.Send(e.Keys);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.RowText(MainRows.Answer) == PercentPrompt + e.Shown; }, "the typed text"));
  EXPECT_TRUE(screen.WaitForCursor(start + e.Cursor, MainRows.Answer));
  screen.Send(e.LineEnd);
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(4), "(" + std::to_string(e.Stored) + "%)"));
  ASSERT_TRUE(AtMainMenu(screen));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NumberEditing,
    testing::Values(Editing{"KeypadDigitsAndKeypadEnter", KeypadDigit(4) + KeypadDigit(2), "42", 2, 42, KeypadEnter},
                    Editing{"BackspaceAndDel", "369\x7f\x08" "5", "35", 2, 35},
                    Editing{"LeftInserts", "5" + Left + "1", "15", 1, 15},
                    Editing{"HomeDeleteEnd", "x5" + Home + Delete + "3" + End, "35", 2, 35},
                    Editing{"CtrlUClears", "88\x15" "6", "6", 1, 6},
                    Editing{"UpAndDownTypeNothing", "1\x1b[A\x1b[B" "2", "12", 2, 12}),
    [](const testing::TestParamInfo<Editing>& info) { return info.param.Name; });

// Esc clears the line, as the console's line input does (a key typed right
// after Esc would be that key with Alt, so the test waits for the clearing).
TEST_F(KeyInput, EscClearsTheTypedLine) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  ASSERT_TRUE(OpenPercentPrompt(screen));
  screen.Send("77");
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, PercentPrompt + "77"));
  screen.Send(Esc);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.RowText(MainRows.Answer) == PercentPrompt; }, "the line cleared"));
  screen.Send("45\r");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(4), "(45%)"));
}

// Keys typed ahead of the prompt go through the same editor.
TEST_F(KeyInput, TypeAheadIsEdited) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  screen.Send("4" "49\x7f" "3\r");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(4), "(43%)"));
  ASSERT_TRUE(AtMainMenu(screen));
  EXPECT_EQ(screen.RowText(MainRows.Answer), "");
}

// A paste of several lines at a prompt: each line goes to the read that is
// waiting when it comes up, and the screen never scrolls behind the program.
TEST_F(KeyInput, AMultiLinePasteIsReadLineByLine) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  const std::string banner = screen.RowText(1);
  ASSERT_TRUE(OpenPercentPrompt(screen));
  screen.Send("12\r" "4" "34\r");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(4), "(34%)"));
  ASSERT_TRUE(AtMainMenu(screen));
  EXPECT_EQ(screen.RowText(1), banner);
  EXPECT_EQ(screen.RowText(MainRows.Answer), "");
  EXPECT_TRUE(ExitQuestionIn(Red));
}

// The line stops at its row's last column; further characters are refused,
// and the line read is the one shown (here too long a number: rejected).
TEST_F(KeyInput, AnOverlongLineIsRefusedAtTheRowsEnd) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  ASSERT_TRUE(OpenPercentPrompt(screen));
  const int room = 79 - Columns(PercentPrompt);
  screen.Send(std::string(100, '1'));
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.RowText(MainRows.Answer) == PercentPrompt + std::string(room, '1'); },
                               "the line up to the last column"));
  EXPECT_TRUE(screen.WaitForCursor(79, MainRows.Answer));
  EXPECT_EQ(screen.RowText(MainRows.Below), "");
  screen.Send("\x7f\x7f" "\r");
  EXPECT_TRUE(screen.WaitForText(MainRows.Answer, Invalid));
}

// A resize, Ctrl+L or a return from Ctrl+Z in the middle of a number shows
// the prompt and the text typed so far, and the stored value is that text.
TEST_F(KeyInput, RepaintsKeepTheTypedNumber) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  ASSERT_TRUE(OpenPercentPrompt(screen));
  screen.Send("3");
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, PercentPrompt + "3"));
  screen.Resize(30, 100);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.RowText(MainRows.Answer) == PercentPrompt + "3"; }, "the text after a resize"));
  screen.Send("\x0c");
  screen.Settle();
  EXPECT_EQ(screen.RowText(MainRows.Answer), PercentPrompt + "3");
  // Without a job-control shell the stop itself is discarded: the program
  // gives the terminal back and takes it again.
  const std::size_t before = screen.Output().size();
  screen.Send("\x1a");
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.Output().find("\x1b[?1049h", before) != std::string::npos; },
                               "the screen taken again"));
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.RowText(MainRows.Answer) == PercentPrompt + "3"; }, "the text after a stop"));
  screen.Send("7\r");
  EXPECT_TRUE(screen.WaitForText(MainRows.Line(4), "(37%)"));
}

// A terminal smaller than 80 x 24 shows the size needed instead of a garbled
// frame; keys typed meanwhile act on nothing; the frame comes back whole.
TEST_F(KeyInput, ASmallTerminalShowsTheSizeNeeded) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  screen.Resize(20, 70);
  ASSERT_TRUE(screen.WaitForScreenText(U8(u8"窗口太小：至少要 80 列、24 行")));
  EXPECT_TRUE(screen.WaitForScreenText(U8(u8"现在是 70 列、20 行，请把窗口调大")));
  screen.Send("0");
  screen.Settle();
  screen.Resize(25, 80);
  ASSERT_TRUE(AtMainMenu(screen));
  screen.Settle();
  ExpectRows(MainRows.Title, DefaultMainMenu());
  EXPECT_EQ(screen.RowText(MainRows.Answer), "");
  EXPECT_TRUE(ExitQuestionIn(Yellow));
}

}  // namespace
}  // namespace AdjustorTest
