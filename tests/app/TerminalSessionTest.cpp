// The program in the terminals people use, end to end: the common 80 x 24,
// the console's colours on any theme, the terminal modes of the session,
// pastes, job control, and a resize that narrows a line being typed.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include "AdjustorSession.h"

namespace AdjustorTest {
namespace {

using TerminalSession = AdjustorSession;

const std::string PasteStart = "\x1b[200~", PasteEnd = "\x1b[201~";
// The palette's black, as a background colour.
constexpr int Black = 0;

// One step of a walk through every screen: the keys, then the row that shows
// text once the screen is up, and where the cursor waits then (column -1:
// right after the row's text).
struct WalkStep {
  std::string Keys;
  int Row;
  std::string Text;
  int CursorColumn;
  int CursorRow;
};

const std::string MainMenuPrompt = U8(u8"请选择：");
const std::vector<WalkStep> EveryScreen = {
    {"", MainRows.Choice, MainMenuPrompt, 33, MainRows.Choice},
    {"1", MainRows.Answer, YesNo, -1, MainRows.Answer},
    {Esc, MainRows.Choice, MainMenuPrompt, 33, MainRows.Choice},
    {"4", MainRows.Answer, PercentPrompt, -1, MainRows.Answer},
    {"x\r", MainRows.Answer, Invalid, -1, MainRows.Answer},
    {"\r", MainRows.Choice, MainMenuPrompt, 33, MainRows.Choice},
    {"8", WarRows.Choice, U8(u8"请选择："), 35, WarRows.Choice},
    {"5", WarRows.Answer, U8(u8"Oskett几岁起加武力(1-99)："), -1, WarRows.Answer},
    {"\r", WarRows.Choice, U8(u8"请选择："), 35, WarRows.Choice},
    {"9", WarRows.Answer, YesNo, -1, WarRows.Answer},
    {"n", WarRows.Choice, U8(u8"请选择："), 35, WarRows.Choice},
    {"0", MainRows.Choice, MainMenuPrompt, 33, MainRows.Choice},
    {"H", TipsRows.Choice, "", 32, TipsRows.Choice},
    {"0", MainRows.Choice, MainMenuPrompt, 33, MainRows.Choice},
    {"9", MainRows.Answer, YesNo, -1, MainRows.Answer},
    {"n", MainRows.Choice, MainMenuPrompt, 33, MainRows.Choice},
    {"d", MainRows.Answer, YesNo, -1, MainRows.Answer},
    {"n", MainRows.Answer, U8(u8"已放弃恢复默认，按回车键返回..."), -1, MainRows.Answer},
    {"\r", MainRows.Choice, MainMenuPrompt, 33, MainRows.Choice},
    {"s", MainRows.Answer, YesNo, -1, MainRows.Answer},
    {"y", MainRows.Answer, Saved, -1, MainRows.Answer},
    {"\r", MainRows.Choice, MainMenuPrompt, 33, MainRows.Choice},
    {"0", MainRows.Answer, YesNo, -1, MainRows.Answer},
};

std::pair<int, int> CursorOf(const TestTerminal::Session& screen, const WalkStep& step) {
  const int column = step.CursorColumn >= 0 ? step.CursorColumn : Columns(screen.RowText(step.Row));
  return {column, step.CursorRow};
}

// Every screen at 80 x 24 shows exactly the first 24 rows of what it shows at
// 80 x 25, whose last row stays blank: nothing of a frame is lost.
TEST_F(TerminalSession, EveryScreenIsWholeAt80x24) {
  MakeGameFile();
  std::vector<std::vector<std::string>> shown;
  {
    auto& screen = Start();
    for (const WalkStep& step : EveryScreen) {
      screen.Send(step.Keys);
      ASSERT_TRUE(screen.WaitForText(step.Row, step.Text)) << "after keys " << testing::PrintToString(step.Keys);
      ASSERT_TRUE(screen.WaitUntil([&] { return screen.Cursor() == CursorOf(screen, step); }, "the screen's cursor"));
      std::vector<std::string> rows;
      for (int row = 0; row < 25; ++row) rows.push_back(screen.RowText(row));
      EXPECT_EQ(rows[24], "") << screen.Dump();
      shown.push_back(rows);
    }
    screen.Send("y");
    ASSERT_TRUE(screen.WaitExit().has_value());
  }
  TestTerminal::Options options = RunOptions();
  options.Rows = 24;
  auto& screen = Start(options);
  for (std::size_t i = 0; i < EveryScreen.size(); ++i) {
    const WalkStep& step = EveryScreen[i];
    screen.Send(step.Keys);
    const auto same = [&] {
      for (int row = 0; row < 24; ++row) {
        if (screen.RowText(row) != shown[i][row]) return false;
      }
      return screen.Cursor() == CursorOf(screen, step);
    };
    ASSERT_TRUE(screen.WaitUntil(same, "the screen as at 80 x 25")) << "after keys " << testing::PrintToString(step.Keys);
  }
  EXPECT_TRUE(ExitProgram());
}

// Only below 80 x 24 does the size notice replace the frame, and it names
// 80 x 24, with the cursor after its text, covering none of it; at 80 x 24
// again the frame is back and answers keys.
TEST_F(TerminalSession, TheNoticeNamesTheLeastSize) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  screen.Resize(23, 80);
  ASSERT_TRUE(screen.WaitForScreenText(U8(u8"至少要 80 列、24 行")));
  const std::string now = U8(u8"现在是 80 列、23 行，请把窗口调大");
  ASSERT_TRUE(screen.WaitForText(1, now));
  EXPECT_TRUE(screen.WaitForCursor(Columns(now), 1));
  screen.Resize(24, 80);
  ASSERT_TRUE(WaitMainMenu());
  ExpectRows(MainRows.Title, DefaultMainMenu());
  EXPECT_TRUE(ExitQuestionIn(Yellow));
}

// Every cell of the session is painted on black, the default text in light
// grey, whatever the terminal's own colours; they come back at the end.
TEST_F(TerminalSession, PaintsTheConsolesColoursAndGivesTheTerminalsBack) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      ASSERT_EQ(screen.Background(column, row), Black) << "cell " << column << ", " << row << "\n" << screen.Dump();
    }
  }
  EXPECT_EQ(screen.Foreground(0, MainRows.Title), Plain);
  ASSERT_TRUE(SendAndWait("4", MainRows.Answer, PercentPrompt));
  screen.Send("3");
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, PercentPrompt + "3"));
  EXPECT_EQ(screen.Foreground(Columns(PercentPrompt), MainRows.Answer), Plain);
  EXPECT_EQ(screen.Background(Columns(PercentPrompt) + 1, MainRows.Answer), Black);
  screen.Send("\x7fx\r");
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, Invalid));
  screen.Send(Enter);
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(ExitProgram());
  EXPECT_FALSE(screen.AlternateScreen());
  EXPECT_EQ(screen.Background(0, 0), TestTerminal::DefaultColour);
  EXPECT_EQ(screen.Foreground(0, 0), TestTerminal::DefaultColour);
  const std::string& output = screen.Output();
  const std::size_t leave = output.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_NE(output.rfind("\x1b[0m", leave), std::string::npos);
}

// The session turns on bracketed paste and xterm's "meta sends escape" (Alt
// as Esc + key) and sets a cursor colour with the alternate screen, and
// turns both off and the colour back at the end.
TEST_F(TerminalSession, PasteAndMetaModesLastAsLongAsTheSession) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  const std::string& output = screen.Output();
  const std::size_t enter = output.find("\x1b[?1049h");
  const std::size_t firstFrame = output.find(U8(u8"主 功 能 菜 单"));
  ASSERT_LT(enter, firstFrame);
  for (const char* mode : {"\x1b[?2004h", "\x1b[?1036h", "\x1b]12;"}) {
    const std::size_t on = output.find(mode);
    EXPECT_TRUE(on > enter && on < firstFrame) << testing::PrintToString(mode);
  }
  // Alt+Y, as a terminal in that mode sends it, answers the exit question.
  ASSERT_TRUE(SendAndWait("0", MainRows.Answer, YesNo));
  screen.Send("\x1by");
  ASSERT_TRUE(screen.WaitExit().has_value());
  const std::size_t leave = output.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  for (const char* mode : {"\x1b[?2004l", "\x1b[?1036l", "\x1b]112\x07"}) {
    const std::size_t off = output.rfind(mode);
    EXPECT_TRUE(off != std::string::npos && off > firstFrame && off < leave) << testing::PrintToString(mode);
  }
}

struct Naming {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Environment;
  bool Named;
};

class WindowTitle : public AdjustorSession, public testing::WithParamInterface<Naming> {};

// The window is named only where its old name comes back: pushed on the
// title stack before, popped at the end. Elsewhere it is not named at all.
TEST_P(WindowTitle, IsSetOnlyWhereItComesBack) {
  MakeGameFile();
  TestTerminal::Options options = RunOptions();
  // Nothing of the terminal the tests run in, then the case's own.
  for (const char* outer : {"TMUX", "STY", "VTE_VERSION", "TERM_PROGRAM"}) options.Environment.emplace_back(outer, "");
  options.Environment.insert(options.Environment.end(), GetParam().Environment.begin(), GetParam().Environment.end());
  auto& screen = Start(options);
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_EQ(screen.Title(), GetParam().Named ? "Tervaskolmirand Adjustor" : "");
  ASSERT_TRUE(ExitProgram());
  const std::string& output = screen.Output();
  const std::size_t name = output.find("\x1b]0;");
  if (GetParam().Named) {
    const std::size_t push = output.find("\x1b[22;0t"), pop = output.rfind("\x1b[23;0t");
    EXPECT_TRUE(push < name && name < pop && pop != std::string::npos) << testing::PrintToString(output);
  } else {
    EXPECT_EQ(name, std::string::npos);
    EXPECT_EQ(output.find("\x1b[22;0t"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, WindowTitle,
    testing::Values(Naming{"Xterm", {{"TERM", "xterm-256color"}, {"XTERM_VERSION", "XTerm(379)"}}, true},
                    Naming{"Tmux", {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}}, true},
                    Naming{"UnknownXtermLike", {{"TERM", "xterm-256color"}, {"XTERM_VERSION", ""}}, false}),
    [](const testing::TestParamInfo<Naming>& info) { return std::string(info.param.Name); });

// A paste never answers a question: at the main menu, at a yes/no question
// and on a page that waits for a key it is dropped whole, and Main.exe keeps
// its bytes.
TEST_F(TerminalSession, APasteAnswersNoQuestion) {
  MakeGameFile();
  const auto before = GameBytes();
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  screen.Send(PasteStart + "1\r2\ry\r" + PasteEnd);
  ASSERT_TRUE(SendAndWait("1", MainRows.Answer, YesNo));
  const std::string question = screen.RowText(MainRows.Answer);
  screen.Send(PasteStart + "y\r\x1by" + PasteEnd);
  // The paste was dropped: the question stays, the next key answers it.
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  ExpectRows(MainRows.Title, DefaultMainMenu());
  EXPECT_EQ(screen.RowText(MainRows.Answer), "");
  screen.Send("H");
  ASSERT_TRUE(screen.WaitForCursor(32, TipsRows.Choice));
  const std::string tips = screen.RowText(TipsRows.Line(1));
  // Split across two writes, as a long paste arrives.
  screen.Send(PasteStart + "\r0 \x1b");
  screen.Send("s\r0y" + PasteEnd);
  screen.Settle();
  EXPECT_EQ(screen.RowText(TipsRows.Line(1)), tips);
  EXPECT_EQ(screen.Cursor(), std::make_pair(32, TipsRows.Choice));
  screen.Send("0");
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_EQ(GameBytes(), before);
  EXPECT_TRUE(ExitQuestionIn(Yellow));
}

// At a number prompt a paste goes into the line being edited, at the cursor,
// up to its first line end, which does not end the line: the user checks it
// and presses Enter.
TEST_F(TerminalSession, APasteAtANumberPromptFillsTheLine) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  ASSERT_TRUE(SendAndWait("4", MainRows.Answer, PercentPrompt));
  screen.Send("8");
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, PercentPrompt + "8"));
  screen.Send("\x1b[D" + PasteStart + "4");
  screen.Send("\r61\r" + PasteEnd);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.RowText(MainRows.Answer) == PercentPrompt + "48"; }, "the pasted digit"));
  EXPECT_TRUE(screen.WaitForCursor(Columns(PercentPrompt) + 1, MainRows.Answer));
  EXPECT_EQ(screen.RowText(MainRows.Line(4)).find("(48%)"), std::string::npos);
  screen.Send(Enter);
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(4), "(48%)"));
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_EQ(screen.RowText(MainRows.Answer), "");
}

struct Narrowing {
  const char* Name;
  std::string Typed;  // after the prompt, at 200 columns
  int Columns;        // the width it shrinks to
  std::string Shown;  // what the line shows then
  std::string Stored;
};

class NarrowedLine : public AdjustorSession, public testing::WithParamInterface<Narrowing> {};

// Typed past the right edge of a narrower terminal, then narrowed: the line
// keeps what still fits, no cell of the cut part stays behind, and Enter
// stores what the screen shows.
TEST_P(NarrowedLine, StoresWhatTheScreenShows) {
  MakeGameFile();
  TestTerminal::Options options = RunOptions();
  options.Columns = 200;
  auto& screen = Start(options);
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait("4", MainRows.Answer, PercentPrompt));
  screen.Send(GetParam().Typed);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.RowText(MainRows.Answer) == PercentPrompt + GetParam().Typed; }, "the typed line"));
  screen.Resize(25, GetParam().Columns);
  const std::string shown = PercentPrompt + GetParam().Shown;
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.RowText(MainRows.Answer) == shown; }, "the narrowed line",
                               10s, [&] { return screen.RowText(MainRows.Answer); }));
  screen.Send(Enter);
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(4), "(" + GetParam().Stored + "%)"));
}

INSTANTIATE_TEST_SUITE_P(
    Resize, NarrowedLine,
    testing::Values(Narrowing{"DigitInTheLastColumn", std::string(45, ' ') + "50", 100, std::string(45, ' ') + "5", "5"},
                    Narrowing{"WideCharacterCutByTheEdge", std::string(44, ' ') + "7" + U8(u8"中"), 99,
                              std::string(44, ' ') + "7", "7"},
                    Narrowing{"WideCharacterAtTheEdge", std::string(43, ' ') + "7" + U8(u8"中"), 99,
                              std::string(43, ' ') + "7", "7"}),
    [](const testing::TestParamInfo<Narrowing>& info) { return info.param.Name; });

// The program as a job of a job-control shell.
class AsJob : public AdjustorSession {
 protected:
  TestTerminal::Session& StartJob(const char* where) {
    MakeGameFile();
    TestTerminal::Options options = RunOptions();
    options.Argv = {JOB_SHELL, where, Program};
    return Start(options);
  }
};

// How a run in the foreground is stopped: Ctrl+Z, which the program sees
// and gives the terminal back for; or SIGSTOP ("kill -STOP %1"), which it
// cannot see, so the terminal stays as the program set it.
struct Stop {
  const char* Name;
  bool CtrlZ;
};

class StoppedJob : public AsJob, public testing::WithParamInterface<Stop> {};

// Stopped, then ended by "kill %1" (SIGTERM and SIGCONT while the shell owns
// the terminal): the run ends at once and writes nothing more. After Ctrl+Z
// the exit sequence came once, with the stop, while the program owned the
// terminal; after SIGSTOP it never comes.
TEST_P(StoppedJob, EndsOnSigtermWithoutWriting) {
  auto& screen = StartJob("foreground");
  ASSERT_TRUE(WaitMainMenu());
  if (GetParam().CtrlZ) {
    screen.Send("\x1a");
  } else {
    screen.Signal(SIGALRM);
  }
  ASSERT_TRUE(screen.WaitForScreenText("[job stopped]"));
  EXPECT_EQ(screen.AlternateScreen(), !GetParam().CtrlZ);
  const std::size_t stopped = screen.Output().size();
  screen.Signal(SIGUSR2);
  ASSERT_TRUE(screen.WaitForScreenText("[job ended: signal 15]"));
  // The program ended before the shell reported it: whatever it wrote would
  // come first.
  const std::string after = screen.Output().substr(stopped);
  EXPECT_EQ(after.rfind("[job ended: signal 15]", 0), 0u) << testing::PrintToString(after);
  EXPECT_EQ(after.find('\x1b'), std::string::npos) << testing::PrintToString(after);
  const std::string& output = screen.Output();
  EXPECT_EQ(output.find("\x1b[?1049l"), output.rfind("\x1b[?1049l"));
  if (GetParam().CtrlZ) {
    const termios now = screen.TermiosNow();
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
  } else {
    EXPECT_EQ(output.find("\x1b[?1049l"), std::string::npos);
  }
  const auto status = screen.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedJob, testing::Values(Stop{"CtrlZ", true}, Stop{"KillStop", false}),
                         [](const testing::TestParamInfo<Stop>& info) { return std::string(info.param.Name); });

// Brought back to the foreground, a stopped run takes the terminal again and
// shows its screen as it was.
TEST_F(AsJob, AStoppedRunComesBackInTheForeground) {
  auto& screen = StartJob("foreground");
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait("4", MainRows.Answer, PercentPrompt));
  screen.Send("3");
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, PercentPrompt + "3"));
  screen.Send("\x1a");
  ASSERT_TRUE(screen.WaitForScreenText("[job stopped]"));
  EXPECT_FALSE(screen.AlternateScreen());
  screen.Signal(SIGUSR1);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.RowText(MainRows.Answer) == PercentPrompt + "3"; }, "the prompt again"));
  EXPECT_TRUE(screen.AlternateScreen());
  screen.Send("7\r");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(4), "(37%)"));
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait("0", MainRows.Answer, YesNo));
  screen.Send("y");
  EXPECT_TRUE(screen.WaitForScreenText("[job ended: code 0]"));
}

// Stopped, then continued in the background with a line waiting on the
// terminal (typed for the shell): the run neither reads it nor writes, so it
// is not stopped again for reading. Brought to the foreground, it repaints
// its screen and takes keys again (the waiting line's keys mean nothing at
// the menu).
TEST_F(AsJob, AContinuedRunLeavesTheTerminalAloneInTheBackground) {
  auto& screen = StartJob("foreground");
  ASSERT_TRUE(WaitMainMenu());
  screen.Send("\x1a");
  ASSERT_TRUE(screen.WaitForScreenText("[job stopped]"));
  screen.Send("x\r");
  screen.Signal(SIGURG);
  ASSERT_TRUE(screen.WaitForScreenText("[job continued in the background]"));
  EXPECT_FALSE(screen.AlternateScreen());
  screen.Signal(SIGUSR1);
  ASSERT_TRUE(WaitMainMenu());
  ExpectRows(MainRows.Title, DefaultMainMenu());
  ASSERT_TRUE(SendAndWait("1", MainRows.Answer, YesNo));
  const std::string& output = screen.Output();
  EXPECT_EQ(output.find("[job stopped]"), output.rfind("[job stopped]")) << "stopped again in the background";
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait("0", MainRows.Answer, YesNo));
  screen.Send("y");
  EXPECT_TRUE(screen.WaitForScreenText("[job ended: code 0]"));
}

// Started in the background, the run writes nothing (it stops before its
// first write) until it is brought to the foreground.
TEST_F(AsJob, ABackgroundRunWritesNothingUntilInTheForeground) {
  auto& screen = StartJob("background");
  ASSERT_TRUE(screen.WaitForScreenText("[job stopped]"));
  EXPECT_EQ(screen.Output().find('\x1b'), std::string::npos) << testing::PrintToString(screen.Output());
  EXPECT_FALSE(screen.AlternateScreen());
  screen.Signal(SIGUSR1);
  ASSERT_TRUE(WaitMainMenu());
  ExpectRows(MainRows.Title, DefaultMainMenu());
  ASSERT_TRUE(SendAndWait("0", MainRows.Answer, YesNo));
  screen.Send("y");
  EXPECT_TRUE(screen.WaitForScreenText("[job ended: code 0]"));
}

// The terminal as the program sets it for reading keys: no line editing, no
// echo, and no key a signal.
bool ProgramsSettings(const termios& now) { return (now.c_lflag & (ICANON | ECHO | ISIG)) == 0; }

// Stopped by a signal it cannot see (kill -STOP from outside), continued in
// the background (kill -CONT from outside), then brought to the foreground
// with "fg", which sends a running job no signal: the shell had put its own
// settings on the terminal and turned bracketed paste off, and the program
// takes the terminal back whole before it reads a key, so a key acts at once.
TEST_F(AsJob, TakesTheTerminalBackAfterAStopFromOutsideAndAForegroundWithoutSignal) {
  auto& screen = StartJob("foreground");
  ASSERT_TRUE(WaitMainMenu());
  screen.Signal(SIGALRM);
  ASSERT_TRUE(screen.WaitForScreenText("[job stopped]"));
  EXPECT_FALSE(ProgramsSettings(screen.TermiosNow()));
  screen.Signal(SIGURG);
  ASSERT_TRUE(screen.WaitForScreenText("[job continued in the background]"));
  const std::size_t before = screen.Output().size();
  screen.Signal(SIGPROF);
  ASSERT_TRUE(screen.WaitUntil([&] { return ProgramsSettings(screen.TermiosNow()); }, "the program's settings"));
  ASSERT_TRUE(WaitMainMenu());
  ExpectRows(MainRows.Title, DefaultMainMenu());
  const std::string again = screen.Output().substr(before);
  for (const char* mode : {"\x1b[?1049h", "\x1b[?2004h", "\x1b[?1036h", "\x1b[?7l", "\x1b="}) {
    EXPECT_NE(again.find(mode), std::string::npos) << testing::PrintToString(mode);
  }
  // Not saved again: the modes saved are still the user's from the start.
  EXPECT_EQ(again.find("\x1b[?7;25;1036;2004s"), std::string::npos);
  ASSERT_TRUE(SendAndWait("1", MainRows.Answer, YesNo));
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait("0", MainRows.Answer, YesNo));
  screen.Send("y");
  EXPECT_TRUE(screen.WaitForScreenText("[job ended: code 0]"));
}

// Stopped by kill -STOP, then "fg": the program sends its enter sequence
// again (the shell turned bracketed paste off), so a paste of "y" and a line
// end at the save question answers nothing, and Main.exe keeps its bytes.
TEST_F(AsJob, APasteAfterAStopFromOutsideAnswersNoQuestion) {
  auto& screen = StartJob("foreground");
  const auto before = GameBytes();
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait("1", MainRows.Answer, YesNo));
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(1), U8(u8"(是)")));
  ASSERT_TRUE(WaitMainMenu());
  screen.Signal(SIGALRM);
  ASSERT_TRUE(screen.WaitForScreenText("[job stopped]"));
  const std::size_t stopped = screen.Output().size();
  screen.Signal(SIGUSR1);
  ASSERT_TRUE(screen.WaitUntil([&] { return screen.Output().find("\x1b[?2004h", stopped) != std::string::npos; },
                               "bracketed paste turned on again"));
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait("s", MainRows.Answer, YesNo));
  screen.Send(PasteStart + "y\r" + PasteEnd);
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_EQ(GameBytes(), before);
  ASSERT_TRUE(SendAndWait("0", MainRows.Answer, YesNo));
  screen.Send(PasteStart + "y" + PasteEnd);
  screen.Send("n");
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait("0", MainRows.Answer, YesNo));
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForScreenText("[job ended: code 0]"));
  EXPECT_EQ(GameBytes(), before);
}

struct StoppedResize {
  const char* Name;
  bool CtrlZ;  // stopped with Ctrl+Z, or with kill -STOP
};

class ResizedWhileStopped : public AsJob, public testing::WithParamInterface<StoppedResize> {};

// Resized while stopped (no SIGWINCH reaches a stopped job), then brought
// back: the program reads the size again and shows the notice at the small
// size; stopped again and grown back, the whole menu at the new size.
TEST_P(ResizedWhileStopped, ShowsTheSizeOfTheReturn) {
  auto& screen = StartJob("foreground");
  ASSERT_TRUE(WaitMainMenu());
  const auto stop = [&] {
    if (GetParam().CtrlZ) {
      screen.Send("\x1a");
    } else {
      screen.Signal(SIGALRM);
    }
  };
  // The shell's reports are counted: the first stays on the screen.
  const auto stopsReported = [&](std::size_t count) {
    return screen.WaitUntil(
        [&] {
          std::size_t found = 0;
          for (std::size_t at = screen.Output().find("[job stopped]"); at != std::string::npos;
               at = screen.Output().find("[job stopped]", at + 1)) {
            ++found;
          }
          return found == count;
        },
        "the shell's report of stop " + std::to_string(count));
  };
  stop();
  ASSERT_TRUE(stopsReported(1));
  screen.Resize(20, 70);
  screen.Signal(SIGUSR1);
  ASSERT_TRUE(screen.WaitForText(1, U8(u8"现在是 70 列、20 行")));
  stop();
  ASSERT_TRUE(stopsReported(2));
  screen.Resize(24, 80);
  screen.Signal(SIGUSR1);
  ASSERT_TRUE(WaitMainMenu());
  ExpectRows(MainRows.Title, DefaultMainMenu());
  EXPECT_EQ(screen.ColumnOf(1, U8(u8"现在是")), -1) << screen.Dump();
  ASSERT_TRUE(SendAndWait("0", MainRows.Answer, YesNo));
  screen.Send("y");
  EXPECT_TRUE(screen.WaitForScreenText("[job ended: code 0]"));
}

INSTANTIATE_TEST_SUITE_P(Stops, ResizedWhileStopped,
                         testing::Values(StoppedResize{"CtrlZ", true}, StoppedResize{"KillStop", false}),
                         [](const testing::TestParamInfo<StoppedResize>& info) { return std::string(info.param.Name); });

// Where no resize signal comes (ignored by whoever started the program),
// Ctrl+L reads the size again: the notice at the smaller size, the menu at
// the larger.
TEST_F(TerminalSession, CtrlLReadsTheSizeAgain) {
  MakeGameFile();
  TestTerminal::Options options = RunOptions();
  options.Argv = {"/bin/sh", "-c", "trap '' WINCH; exec \"$0\"", Program};
  auto& screen = Start(options);
  ASSERT_TRUE(WaitMainMenu());
  screen.Resize(20, 70);
  screen.Send("\x0c");
  ASSERT_TRUE(screen.WaitForText(1, U8(u8"现在是 70 列、20 行")));
  screen.Resize(25, 80);
  screen.Send("\x0c");
  ASSERT_TRUE(WaitMainMenu());
  ExpectRows(MainRows.Title, DefaultMainMenu());
  EXPECT_TRUE(ExitProgram());
}

// The keys that were signals are data inside a paste: a paste holding
// Ctrl+C, Ctrl+Z and Ctrl+\ at the menu and into a number prompt neither
// ends nor stops the run. Typed, they do what their signals did: Ctrl+Z
// stops the run with the terminal given back, Ctrl+C ends it so.
TEST_F(AsJob, KeysInAPasteAreNeverSignals) {
  auto& screen = StartJob("foreground");
  const auto before = GameBytes();
  ASSERT_TRUE(WaitMainMenu());
  const std::string signalKeys = "\x03\x1a\x1c";
  screen.Send(PasteStart + "1" + signalKeys + "y\r" + PasteEnd);
  ASSERT_TRUE(SendAndWait("4", MainRows.Answer, PercentPrompt));
  screen.Send(PasteStart + "3" + signalKeys + "7" + PasteEnd);
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, PercentPrompt + "37"));
  screen.Send(Enter);
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(4), "(37%)"));
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_EQ(screen.Output().find("[job"), std::string::npos) << "a pasted byte was a signal";
  screen.Send("\x1a");
  ASSERT_TRUE(screen.WaitForScreenText("[job stopped]"));
  EXPECT_FALSE(screen.AlternateScreen());
  screen.Signal(SIGUSR1);
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(4), "(37%)"));
  ASSERT_TRUE(WaitMainMenu());
  screen.Send("\x03");
  ASSERT_TRUE(screen.WaitForScreenText("[job ended: signal 2]"));
  EXPECT_FALSE(screen.AlternateScreen());
  EXPECT_EQ(screen.TermiosNow().c_lflag & (ICANON | ECHO | ISIG), static_cast<tcflag_t>(ICANON | ECHO | ISIG));
  EXPECT_EQ(GameBytes(), before);
}

// The user's own signal characters, printable ones here (stty intr a quit
// b susp c): pasted into a number they are text, never signals; typed, each
// does what its signal did, and Ctrl+C, no longer the interrupt character,
// is a key like another.
TEST_F(AsJob, TheUsersSignalCharactersAreTextInAPasteAndSignalsTyped) {
  MakeGameFile();
  TestTerminal::Options options = RunOptions();
  options.Argv = {JOB_SHELL, "foreground", "/bin/sh", "-c", "stty intr a quit b susp c; exec \"$0\"", Program};
  auto& screen = Start(options);
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait("4", MainRows.Answer, PercentPrompt));
  screen.Send(PasteStart + "3abc7" + PasteEnd);
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, PercentPrompt + "3abc7"));
  screen.Send(Enter);
  ASSERT_TRUE(screen.WaitForScreenText(U8(u8"键入的数据无效")));
  screen.Send(Enter);
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_EQ(screen.Output().find("[job"), std::string::npos) << "a pasted byte was a signal";
  // Ctrl+C first: had it ended the run, "c" would never stop it.
  screen.Send("\x03" "c");
  ASSERT_TRUE(screen.WaitForScreenText("[job stopped]"));
  EXPECT_EQ(screen.Output().find("[job ended"), std::string::npos);
  screen.Signal(SIGUSR1);
  ASSERT_TRUE(WaitMainMenu());
  screen.Send("a");
  EXPECT_TRUE(screen.WaitForScreenText("[job ended: signal 2]"));
}

}  // namespace
}  // namespace AdjustorTest
