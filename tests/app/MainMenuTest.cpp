// The main menu end to end: switches, the percentage, save with its refusals
// and failure, the correction, the defaults, and the keys that select.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "AdjustorSession.h"
#include "PatchPointNames.h"
#include "ScreenRows.h"

namespace AdjustorTest {
namespace {

namespace fs = std::filesystem;

using MainMenu = AdjustorSession;


// Drives the adjustor's main menu in a test terminal session and checks both the screen and the
// game file. Each test starts at the menu, sends keys, waits for rows to show the expected text or
// colour, then saves and reads patch points back with PositionInFile. ExitQuestionIn shows whether
// edits are pending: the tests expect Red after an unsaved edit and Yellow after a save or when
// nothing was edited. Switches and RefusedSave are parameterised by the tables given to
// INSTANTIATE_TEST_SUITE_P, and the remaining tests cover the percentage prompt, saving, the
// correction, the defaults and key selection.
struct Switch {
  const char* Key;
  // The menu line whose text shows the switch as (是) or (否).
  int Row;
  const char8_t* Question;
  // Patch-point positions; ExpectInFile pairs Positions[i] with Yes[i] or No[i], so this needs at
  // least as many entries as Yes and No.
  std::vector<int> Positions;
  // Bytes expected at each position after a saved yes; No holds the bytes after a saved no.
  std::vector<int> Yes;
  std::vector<int> No;
};

// Fixture for one menu switch; GetParam() supplies the key, row, question and bytes.
class Switches : public AdjustorSession, public testing::WithParamInterface<Switch> {
 protected:
  // Opens the switch's question, checks the choice row ("请选择：[key]" after 25 blanks) and both
  // yellow cells, then sends the answer. After returning to the menu it checks that the switch's
  // row shows the given state and that the answer row is cleared.
  void Answer(const char* answer, const char8_t* shown) {
    const Switch& item = GetParam();
    ASSERT_TRUE(SendAndWait(item.Key, MainRows.Answer, U8(item.Question)));
    EXPECT_EQ(Screen().RowText(MainRows.Choice), std::string(25, ' ') + U8(u8"请选择：") + "[" + item.Key + "]");
    EXPECT_EQ(Screen().Foreground(33, MainRows.Choice), Yellow);
    EXPECT_EQ(Screen().Foreground(23, MainRows.Answer), Yellow);
    Screen().Send(answer);
    ASSERT_TRUE(WaitMainMenu());
    EXPECT_NE(Screen().RowText(item.Row).find(U8(shown)), std::string::npos) << Screen().Dump();
    EXPECT_EQ(Screen().RowText(MainRows.Answer), "");
  }
  void ExpectInFile(const std::vector<int>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // The position's name is streamed so that a failure says which patch point differs.
      EXPECT_EQ(PositionInFile(GetParam().Positions[i]), bytes[i]) << NameOf(GetParam().Positions[i]);
    }
  }
};

// Walks one switch through yes and save, Esc, no and save, and then a repeated no, checking the
// pending-edit colour after each step.
TEST_P(Switches, YesAndNoWriteTheirBytesAndEscChangesNothing) {
  ASSERT_TRUE(StartAtMainMenu());
  ASSERT_NO_FATAL_FAILURE(Answer("y", u8"(是)"));
  EXPECT_TRUE(ExitQuestionIn(Red));
  ASSERT_TRUE(SaveExpecting(Saved));
  ExpectInFile(GetParam().Yes);
  EXPECT_TRUE(ExitQuestionIn(Yellow));

  // Esc leaves the state at (是), and the yellow exit question shows that no edit was recorded.
  ASSERT_NO_FATAL_FAILURE(Answer("\x1b", u8"(是)"));
  EXPECT_TRUE(ExitQuestionIn(Yellow));

  ASSERT_NO_FATAL_FAILURE(Answer("n", u8"(否)"));
  EXPECT_TRUE(ExitQuestionIn(Red));
  ASSERT_TRUE(SaveExpecting(Saved));
  ExpectInFile(GetParam().No);

  // N on a switch that is already off still counts as an edit.
  ASSERT_NO_FATAL_FAILURE(Answer("N", u8"(否)"));
  EXPECT_TRUE(ExitQuestionIn(Red));
}

// One instance per two-state switch; keys 6 and 7 each write three bytes. Test names become Key1,
// Key2 and so on.
INSTANTIATE_TEST_SUITE_P(
    Keys, Switches,
    testing::Values(
        Switch{"1", MainRows.Line(1), u8"                       君主可任命自己为军师？(Y=是，N=否)", {xData::RulerMayBeStrategist}, {0}, {16}},
        Switch{"2", MainRows.Line(2), u8"                       进行赏赐不会消耗指令？(Y=是，N=否)", {xData::RewardsKeepCommand}, {0}, {1}},
        Switch{"3", MainRows.Line(3), u8"                       战败被俘后不会被剁掉？(Y=是，N=否)", {xData::CapturedNotExecuted}, {1}, {2}},
        Switch{"5", MainRows.Line(5), u8"                       可重复任命同一将军位？(Y=是，N=否)", {xData::GeneralPostRepeats}, {0}, {3}},
        Switch{"6", MainRows.Line(6), u8"                       在情报中显示隐居武将？(Y=是，N=否)", {xData::SecludedShownByte1, xData::SecludedShownByte2, xData::SecludedShownByte3}, {223, 0, 0},
               {95, 158, 161}},
        Switch{"7", MainRows.Line(7), u8"                       被灭的电脑君主必投降？(Y=是，N=否)", {xData::RulerSurrendersByte1, xData::RulerSurrendersByte2, xData::RulerSurrendersByte3}, {233, 6, 1},
               {255, 118, 6}}),
    [](const testing::TestParamInfo<Switch>& info) { return std::string("Key") + info.param.Key; });

// Any rejected input leaves the shown value at the starting 20%.
TEST_F(MainMenu, ThePercentageTakesFiveToNinetyFiveAndRejectsTheRest) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  // Rejected lines: the red message, a wait, nothing changed.
  for (const std::string line : {"4", "96", "abc", "5.0", " ", "50 "}) {
    // The prompt is reopened on each pass, because each rejected line ends with a return to the
    // menu.
    ASSERT_TRUE(SendAndWait("4", MainRows.Answer, PercentPrompt));
    EXPECT_EQ(screen.Foreground(25, MainRows.Answer), Yellow);
    TypeLine(line);
    // A rejection shows the Invalid text on the answer row, turns the cell at column 25 red and
    // leaves the row below empty; Enter then returns to the menu.
    ASSERT_TRUE(screen.WaitForText(MainRows.Answer, Invalid));
    EXPECT_EQ(screen.RowText(MainRows.Below), "");
    EXPECT_EQ(screen.Foreground(25, MainRows.Answer), Red);
    screen.Send(Enter);
    ASSERT_TRUE(WaitMainMenu());
    EXPECT_NE(screen.RowText(MainRows.Line(4)).find("(20%)"), std::string::npos) << line;
  }
  // An empty line returns at once, without a message.
  ASSERT_TRUE(SendAndWait("4", MainRows.Answer, PercentPrompt));
  // An empty line is neither a rejection nor an edit, so the exit question stays yellow.
  TypeLine("");
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_EQ(screen.RowText(MainRows.Answer), "");
  EXPECT_TRUE(ExitQuestionIn(Yellow));

  // Each accepted line replaces the last one. The final "$32" is read as hexadecimal 0x32 = 50,
  // which is why the menu shows 50% and the file holds 50.
  for (const std::string line : {"5", "95", "$32"}) {
    ASSERT_TRUE(SendAndWait("4", MainRows.Answer, PercentPrompt));
    TypeLine(line);
    ASSERT_TRUE(WaitMainMenu());
  }
  EXPECT_NE(screen.RowText(MainRows.Line(4)).find("(50%)"), std::string::npos) << screen.Dump();
  EXPECT_TRUE(ExitQuestionIn(Red));
  ASSERT_TRUE(SaveExpecting(Saved));
  EXPECT_EQ(PositionInFile(xData::FormationChance), 50);
}

// Seconds since the epoch with a fraction, as timespec.
timespec At(time_t seconds, long milliseconds) { return {seconds, milliseconds * 1000000}; }

TEST_F(MainMenu, SaveWritesOnlyThePatchPointsAndRestoresTheTimes) {
  MakeGameFile();
  const auto before = GameBytes();
  // Odd seconds with a fraction: restored, they fall back to the even second.
  const timespec times[2] = {At(1434100003, 300), At(1434000001, 700)};  // access, modification
  ASSERT_EQ(utimensat(AT_FDCWD, GameFile.c_str(), times, 0), 0);
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();

  ASSERT_TRUE(SendAndWait("1", MainRows.Answer, YesNo));
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(1), U8(u8"(是)")));
  ASSERT_TRUE(SendAndWait("7", MainRows.Answer, YesNo));
  screen.Send("Y");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(7), U8(u8"(是)")));
  ASSERT_TRUE(SendAndWait("4", MainRows.Answer, U8(u8"(5-95)：")));
  // "0x4b" is hexadecimal for 75, which the row then shows as (75%).
  TypeLine("0x4b");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(4), "(75%)"));
  ASSERT_TRUE(WaitMainMenu());

  ASSERT_TRUE(SendAndWait("s", MainRows.Answer, U8(u8"                       确认保存修改到文件吗？(Y=是，N=否)")));
  // The S key is echoed as "[S]" at column 33, the same column as the menu's cursor.
  EXPECT_EQ(screen.ColumnOf(MainRows.Choice, "[S]"), 33);
  ASSERT_TRUE(SendAndWait("y", MainRows.Answer, Saved));
  EXPECT_EQ(screen.Foreground(25, MainRows.Answer), Yellow);
  screen.Send(" ");
  ASSERT_TRUE(WaitMainMenu());

  // The times first: reading the file would move its access time.
  struct stat status {};
  ASSERT_EQ(stat(GameFile.c_str(), &status), 0);
  EXPECT_EQ(status.st_mtim.tv_sec, 1434000000);
  EXPECT_EQ(status.st_mtim.tv_nsec, 0);
  EXPECT_EQ(status.st_atim.tv_sec, 1434100002);
  EXPECT_EQ(status.st_atim.tv_nsec, 0);

  auto after = GameBytes();
  // The save must not change the file's length.
  ASSERT_EQ(after.size(), 825784u);
  // The edits made above: switch 1 answered yes stores 0, the percentage 75, and switch 7 answered
  // yes stores 233, 6 and 1, the same bytes as its Yes entry in the switch table.
  const std::map<int, int> changed = {{xData::RulerMayBeStrategist, 0}, {xData::FormationChance, 75}, {xData::RulerSurrendersByte1, 233}, {xData::RulerSurrendersByte2, 6}, {xData::RulerSurrendersByte3, 1}};
  for (const auto& [position, value] : changed) {
    // Positions count from 1, so ReleasePatchPoints is indexed by position - 1 to find the byte's
    // offset.
    const auto offset = GameFileMaker::ReleasePatchPoints[static_cast<std::size_t>(position - 1)].Offset;
    EXPECT_EQ(after[offset], value) << NameOf(position);
    // Putting the original byte back lets the whole-file comparison below catch any other changed
    // byte.
    after[offset] = before[offset];
  }
  EXPECT_TRUE(after == before) << "bytes other than the edited patch points changed";

  // A successful save clears the pending edits.
  EXPECT_TRUE(ExitQuestionIn(Yellow));
}

TEST_F(MainMenu, SaveAnsweredNoOrEscWritesNothing) {
  MakeGameFile();
  const auto before = GameBytes();
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  ASSERT_TRUE(SendAndWait("1", MainRows.Answer, YesNo));
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(1), U8(u8"(是)")));
  ASSERT_TRUE(WaitMainMenu());
  // Neither a lowercase n nor Esc writes anything. The next line opens the question with uppercase
  // S, so both cases of the key select save.
  for (const char* answer : {"n", Esc}) {
    ASSERT_TRUE(SendAndWait("S", MainRows.Answer, U8(u8"确认保存修改到文件吗")));
    screen.Send(answer);
    ASSERT_TRUE(WaitMainMenu());
  }
  EXPECT_TRUE(GameBytes() == before);
  // The switch edit is still unsaved, so the exit question stays red.
  EXPECT_TRUE(ExitQuestionIn(Red));
}

// A game-file layout whose patch-point values make the save refuse to write.
struct Clash {
  const char* Name;
  std::map<int, std::uint8_t> Positions;
};

class RefusedSave : public AdjustorSession, public testing::WithParamInterface<Clash> {};

// A refused save shows the red conflict message. The bytes and the modification time are both
// compared, so the file must not even be rewritten with its old content.
TEST_P(RefusedSave, LeavesTheFileUntouched) {
  GameFileMaker::GameFileLayout layout;
  layout.Positions = GetParam().Positions;
  MakeGameFile(layout);
  const auto before = GameBytes();
  struct stat statusBefore {};
  ASSERT_EQ(stat(GameFile.c_str(), &statusBefore), 0);
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  ASSERT_TRUE(SendAndWait("s", MainRows.Answer, U8(u8"确认保存修改到文件吗")));
  ASSERT_TRUE(SendAndWait("y", MainRows.Answer, U8(u8"                         隐藏武力的武将冲突，无法保存...")));
  EXPECT_EQ(screen.Foreground(25, MainRows.Answer), Red);
  screen.Send(Enter);
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_TRUE(GameBytes() == before);
  struct stat statusAfter {};
  ASSERT_EQ(stat(GameFile.c_str(), &statusAfter), 0);
  EXPECT_EQ(statusAfter.st_mtim.tv_sec, statusBefore.st_mtim.tv_sec);
  EXPECT_EQ(statusAfter.st_mtim.tv_nsec, statusBefore.st_mtim.tv_nsec);
}

INSTANTIATE_TEST_SUITE_P(
    Receivers, RefusedSave,
    testing::Values(Clash{"OskettsIsVardocs", {{xData::OskettReceiverLow, 2}}}, Clash{"OskettsIsMisrels", {{xData::OskettReceiverLow, 8}}},
                    Clash{"MisrelsBeyond255", {{xData::VardocReceiver, 250}}}),
    [](const testing::TestParamInfo<Clash>& info) { return std::string(info.param.Name); });

TEST_F(MainMenu, AFailedSaveOnAReadOnlyFileKeepsTheEditsUnsaved) {
  MakeGameFile();
  // Only read bits remain, so the program's write fails.
  fs::permissions(GameFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto before = GameBytes();
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  ASSERT_TRUE(SendAndWait("2", MainRows.Answer, YesNo));
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(2), U8(u8"(是)")));
  ASSERT_TRUE(WaitMainMenu());
  // The failed save leaves the file unchanged and keeps the edit pending, hence Red below.
  ASSERT_TRUE(SaveExpecting(U8(u8"                         保存到文件失败，按回车键返回...")));
  EXPECT_TRUE(GameBytes() == before);
  EXPECT_TRUE(ExitQuestionIn(Red));
  // The correction cannot write either.
  ASSERT_TRUE(SendAndWait("9", MainRows.Answer, U8(u8"修正会立即保存")));
  // The correction writes at once, so on the read-only file it shows its own red failure message.
  ASSERT_TRUE(SendAndWait("y", MainRows.Answer, U8(u8"                         存盘时出现异常，按回车键返回...")));
  EXPECT_EQ(screen.Foreground(25, MainRows.Answer), Red);
  screen.Send(Enter);
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_TRUE(GameBytes() == before);
}

// Key 9 writes straight to the file without going through save.
TEST_F(MainMenu, TheCorrectionTogglesItsThreeBytesAndKeepsTheRest) {
  MakeGameFile();
  const auto original = GameBytes();
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  const std::string done = U8(u8"                         已完成相关修正，按回车键返回...");

  // N and Esc do nothing.
  for (const char* answer : {"n", Esc}) {
    ASSERT_TRUE(SendAndWait("9", MainRows.Answer, U8(u8"                       修正会立即保存，确认？(Y=是，N=否)")));
    EXPECT_EQ(screen.ColumnOf(MainRows.Choice, "[9]"), 33);
    screen.Send(answer);
    ASSERT_TRUE(WaitMainMenu());
  }
  EXPECT_TRUE(GameBytes() == original);

  const std::uint32_t toggle = GameFileMaker::ToggleOffset;
  // Expected toggle bytes after the first run and after the second: each run switches the three
  // bytes between these two states.
  const std::vector<std::vector<int>> states = {{155, 124, 21}, {150, 136, 19}};
  std::vector<std::uint8_t> afterFirst;
  for (const auto& state : states) {
    ASSERT_TRUE(SendAndWait("9", MainRows.Answer, U8(u8"修正会立即保存")));
    ASSERT_TRUE(SendAndWait("y", MainRows.Answer, done));
    EXPECT_EQ(screen.Foreground(25, MainRows.Answer), Yellow);
    screen.Send(Enter);
    ASSERT_TRUE(WaitMainMenu());
    const auto bytes = GameBytes();
    ASSERT_EQ(bytes.size(), 825784u);
    EXPECT_EQ((std::vector<int>{bytes[toggle], bytes[toggle + 1], bytes[toggle + 2]}), state);
    // Offsets that must hold these values after every run of the correction.
    const std::vector<std::pair<std::uint32_t, int>> fixed = {
        {83251, 117},  {626090, 117}, {373774, 160}, {373775, 130}, {373776, 146},
        {373777, 175}, {373784, 153}, {373785, 101}, {373786, 151}, {373787, 216}};
    for (const auto& [offset, value] : fixed) EXPECT_EQ(bytes[offset], value) << offset;
    // The first run's bytes become the reference for the second run.
    if (afterFirst.empty()) {
      afterFirst = bytes;
    } else {
      // The second run changed nothing but the toggle.
      auto again = bytes;
      for (int i = 0; i < 3; ++i) again[toggle + i] = afterFirst[toggle + i];
      EXPECT_TRUE(again == afterFirst);
    }
  }
  // The correction is no edit of the table.
  EXPECT_TRUE(ExitQuestionIn(Yellow));
}

TEST_F(MainMenu, DefaultsAreRestoredOnYesOnly) {
  GameFileMaker::GameFileLayout layout;
  // Values that differ from the defaults, on both the main menu and the war-power menu, so that a
  // restore is visible.
  layout.Positions = {{xData::RulerMayBeStrategist, 0}, {xData::FormationChance, 50}, {xData::SecludedShownByte1, 223}, {xData::VardocWarPower, 30}, {xData::OskettReceiverLow, 100}, {xData::SpecialKillBelowToo, 126}};
  ASSERT_TRUE(StartAtMainMenu(layout));
  auto& screen = Screen();
  const std::string question = U8(u8"                       确认都恢复到默认值吗？(Y=是，N=否)");
  EXPECT_NE(screen.RowText(MainRows.Line(1)).find(U8(u8"(是)")), std::string::npos);
  EXPECT_NE(screen.RowText(MainRows.Line(4)).find("(50%)"), std::string::npos);

  // Esc: straight back, no message.
  ASSERT_TRUE(SendAndWait("d", MainRows.Answer, question));
  EXPECT_EQ(screen.ColumnOf(MainRows.Choice, "[D]"), 33);
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_NE(screen.RowText(MainRows.Line(4)).find("(50%)"), std::string::npos);

  // N: a red message first, nothing restored.
  ASSERT_TRUE(SendAndWait("D", MainRows.Answer, question));
  // Unlike Esc, N first shows a red message, which Esc also dismisses.
  ASSERT_TRUE(SendAndWait("n", MainRows.Answer, U8(u8"                         已放弃恢复默认，按回车键返回...")));
  EXPECT_EQ(screen.Foreground(25, MainRows.Answer), Red);
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_NE(screen.RowText(MainRows.Line(4)).find("(50%)"), std::string::npos);
  EXPECT_TRUE(ExitQuestionIn(Yellow));

  // Y: every position back to its default, the war-power ones included.
  ASSERT_TRUE(SendAndWait("d", MainRows.Answer, question));
  // Y restores everything, and the exit question then turns red: a restore counts as an unsaved
  // edit.
  ASSERT_TRUE(SendAndWait("y", MainRows.Answer, U8(u8"                         已恢复到默认值，按回车键返回...")));
  EXPECT_EQ(screen.Foreground(25, MainRows.Answer), Yellow);
  screen.Send(Enter);
  ASSERT_TRUE(WaitMainMenu());
  ExpectRows(MainRows.Title, DefaultMainMenu());
  EXPECT_TRUE(ExitQuestionIn(Red));
  // Key 8 opens the war-power menu, whose lines must show their defaults too; 0 returns to the
  // main menu.
  screen.Send("8");
  ASSERT_TRUE(WaitWarPowerMenu());
  EXPECT_NE(screen.RowText(WarRows.Line(1)).find("(16)"), std::string::npos);
  EXPECT_EQ(screen.RowText(WarRows.Line(7)), std::string(27, ' ') + U8(u8"[7].Oskett这些转移给(椋绔)"));
  EXPECT_NE(screen.RowText(WarRows.Line(9)).find(U8(u8"(否)")), std::string::npos);
  screen.Send("0");
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SaveExpecting(Saved));
  // After saving, every position from 1 to PatchPointCount inclusive must hold its release value.
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    EXPECT_EQ(PositionInFile(position), GameFileMaker::ReleasePatchPoints[position - 1].Value) << NameOf(position);
  }
}

TEST_F(MainMenu, KeypadDigitsAndLowerCaseLettersSelect) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  ASSERT_TRUE(SendAndWait(KeypadDigit(1), MainRows.Answer, U8(u8"君主可任命自己为军师？")));
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait(KeypadDigit(4), MainRows.Answer, U8(u8"(5-95)：")));
  TypeLine("");
  ASSERT_TRUE(WaitMainMenu());
  // Keys outside the menu's list are dropped; the next listed key counts.
  ASSERT_TRUE(SendAndWait("xq \r" + KeypadDigit(9), MainRows.Answer, U8(u8"修正会立即保存")));
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  // h opens the tips screen, and 0 leaves it.
  ASSERT_TRUE(SendAndWait("h", MainRows.Title, U8(u8"几 个 重 要 提 示")));
  screen.Send("0");
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait(KeypadDigit(8), MainRows.Title, U8(u8"武 力 和 必 杀")));
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  ExpectRows(MainRows.Title, DefaultMainMenu());
}

}  // namespace
}  // namespace AdjustorTest
