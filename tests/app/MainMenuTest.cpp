// The main menu end to end: switches, the percentage, save with its refusals
// and failure, the correction, the defaults, and the keys that select.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "AdjustorSession.h"

namespace AdjustorTest {
namespace {

namespace fs = std::filesystem;

using MainMenu = AdjustorSession;

const std::string Saved = U8(u8"                         保存到文件成功，按回车键返回...");
const std::string Invalid = U8(u8"                         键入的数据无效，按回车键返回...");

struct Switch {
  const char* Key;
  int Row;
  const char8_t* Question;
  std::vector<int> Positions;
  std::vector<int> Yes;
  std::vector<int> No;
};

class Switches : public AdjustorSession, public testing::WithParamInterface<Switch> {
 protected:
  void Answer(const char* answer, const char8_t* shown) {
    const Switch& item = GetParam();
    ASSERT_TRUE(SendAndWait(item.Key, 22, U8(item.Question)));
    EXPECT_EQ(Screen().RowText(20), std::string(25, ' ') + U8(u8"请选择：") + "[" + item.Key + "]");
    EXPECT_EQ(Screen().Foreground(33, 20), Yellow);
    EXPECT_EQ(Screen().Foreground(23, 22), Yellow);
    Screen().Send(answer);
    ASSERT_TRUE(WaitMainMenu());
    EXPECT_NE(Screen().RowText(item.Row).find(U8(shown)), std::string::npos) << Screen().Dump();
    EXPECT_EQ(Screen().RowText(22), "");
  }
  void ExpectInFile(const std::vector<int>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      EXPECT_EQ(PositionInFile(GetParam().Positions[i]), bytes[i]) << "position " << GetParam().Positions[i];
    }
  }
};

TEST_P(Switches, YesAndNoWriteTheirBytesAndEscChangesNothing) {
  ASSERT_TRUE(StartAtMainMenu());
  ASSERT_NO_FATAL_FAILURE(Answer("y", u8"(是)"));
  EXPECT_TRUE(ExitQuestionIn(Red));
  ASSERT_TRUE(SaveExpecting(Saved));
  ExpectInFile(GetParam().Yes);
  EXPECT_TRUE(ExitQuestionIn(Yellow));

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

INSTANTIATE_TEST_SUITE_P(
    Keys, Switches,
    testing::Values(
        Switch{"1", 10, u8"                       君主可任命自己为军师？(Y=是，N=否)", {1}, {0}, {16}},
        Switch{"2", 11, u8"                       进行赏赐不会消耗指令？(Y=是，N=否)", {2}, {0}, {1}},
        Switch{"3", 12, u8"                       战败被俘后不会被剁掉？(Y=是，N=否)", {3}, {1}, {2}},
        Switch{"5", 14, u8"                       可重复任命同一将军位？(Y=是，N=否)", {5}, {0}, {3}},
        Switch{"6", 15, u8"                       在情报中显示隐居武将？(Y=是，N=否)", {6, 7, 8}, {223, 0, 0},
               {95, 158, 161}},
        Switch{"7", 16, u8"                       被灭的电脑君主必投降？(Y=是，N=否)", {9, 10, 11}, {233, 6, 1},
               {255, 118, 6}}),
    [](const testing::TestParamInfo<Switch>& info) { return std::string("Key") + info.param.Key; });

TEST_F(MainMenu, ThePercentageTakesFiveToNinetyFiveAndRejectsTheRest) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  const std::string prompt = U8(u8"                         战胜后学习阵型的几率(5-95)：");
  // Rejected lines: the red message, a wait, nothing changed.
  for (const std::string line : {"4", "96", "abc", "5.0", " ", "50 "}) {
    ASSERT_TRUE(SendAndWait("4", 22, prompt));
    EXPECT_EQ(screen.Foreground(25, 22), Yellow);
    TypeLine(line);
    ASSERT_TRUE(screen.WaitForText(22, Invalid));
    EXPECT_EQ(screen.RowText(23), "");
    EXPECT_EQ(screen.Foreground(25, 22), Red);
    screen.Send(Enter);
    ASSERT_TRUE(WaitMainMenu());
    EXPECT_NE(screen.RowText(13).find("(20%)"), std::string::npos) << line;
  }
  // An empty line returns at once, without a message.
  ASSERT_TRUE(SendAndWait("4", 22, prompt));
  TypeLine("");
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_EQ(screen.RowText(22), "");
  EXPECT_TRUE(ExitQuestionIn(Yellow));

  for (const std::string line : {"5", "95", "$32"}) {
    ASSERT_TRUE(SendAndWait("4", 22, prompt));
    TypeLine(line);
    ASSERT_TRUE(WaitMainMenu());
  }
  EXPECT_NE(screen.RowText(13).find("(50%)"), std::string::npos) << screen.Dump();
  EXPECT_TRUE(ExitQuestionIn(Red));
  ASSERT_TRUE(SaveExpecting(Saved));
  EXPECT_EQ(PositionInFile(4), 50);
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

  ASSERT_TRUE(SendAndWait("1", 22, U8(u8"(Y=是，N=否)")));
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForText(10, U8(u8"(是)")));
  ASSERT_TRUE(SendAndWait("7", 22, U8(u8"(Y=是，N=否)")));
  screen.Send("Y");
  ASSERT_TRUE(screen.WaitForText(16, U8(u8"(是)")));
  ASSERT_TRUE(SendAndWait("4", 22, U8(u8"(5-95)：")));
  TypeLine("0x4b");
  ASSERT_TRUE(screen.WaitForText(13, "(75%)"));
  ASSERT_TRUE(WaitMainMenu());

  ASSERT_TRUE(SendAndWait("s", 22, U8(u8"                       确认保存修改到文件吗？(Y=是，N=否)")));
  EXPECT_EQ(screen.ColumnOf(20, "[S]"), 33);
  ASSERT_TRUE(SendAndWait("y", 22, Saved));
  EXPECT_EQ(screen.Foreground(25, 22), Yellow);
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
  ASSERT_EQ(after.size(), 825784u);
  const std::map<int, int> changed = {{1, 0}, {4, 75}, {9, 233}, {10, 6}, {11, 1}};
  for (const auto& [position, value] : changed) {
    const auto offset = GameFileMaker::ReleasePatchPoints[static_cast<std::size_t>(position - 1)].Offset;
    EXPECT_EQ(after[offset], value) << "position " << position;
    after[offset] = before[offset];
  }
  EXPECT_TRUE(after == before) << "bytes other than the edited patch points changed";

  EXPECT_TRUE(ExitQuestionIn(Yellow));
}

TEST_F(MainMenu, SaveAnsweredNoOrEscWritesNothing) {
  MakeGameFile();
  const auto before = GameBytes();
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  ASSERT_TRUE(SendAndWait("1", 22, U8(u8"(Y=是，N=否)")));
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForText(10, U8(u8"(是)")));
  ASSERT_TRUE(WaitMainMenu());
  for (const char* answer : {"n", Esc}) {
    ASSERT_TRUE(SendAndWait("S", 22, U8(u8"确认保存修改到文件吗")));
    screen.Send(answer);
    ASSERT_TRUE(WaitMainMenu());
  }
  EXPECT_TRUE(GameBytes() == before);
  EXPECT_TRUE(ExitQuestionIn(Red));
}

struct Clash {
  const char* Name;
  std::map<int, std::uint8_t> Positions;
};

class RefusedSave : public AdjustorSession, public testing::WithParamInterface<Clash> {};

TEST_P(RefusedSave, LeavesTheFileUntouched) {
  GameFileMaker::GameFileLayout layout;
  layout.Positions = GetParam().Positions;
  MakeGameFile(layout);
  const auto before = GameBytes();
  struct stat statusBefore {};
  ASSERT_EQ(stat(GameFile.c_str(), &statusBefore), 0);
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  ASSERT_TRUE(SendAndWait("s", 22, U8(u8"确认保存修改到文件吗")));
  ASSERT_TRUE(SendAndWait("y", 22, U8(u8"                         隐藏武力的武将冲突，无法保存...")));
  EXPECT_EQ(screen.Foreground(25, 22), Red);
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
    testing::Values(Clash{"OskettsIsVardocs", {{19, 2}}}, Clash{"OskettsIsMisrels", {{19, 8}}},
                    Clash{"MisrelsBeyond255", {{13, 250}}}),
    [](const testing::TestParamInfo<Clash>& info) { return std::string(info.param.Name); });

TEST_F(MainMenu, AFailedSaveOnAReadOnlyFileKeepsTheEditsUnsaved) {
  MakeGameFile();
  fs::permissions(GameFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto before = GameBytes();
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  ASSERT_TRUE(SendAndWait("2", 22, U8(u8"(Y=是，N=否)")));
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForText(11, U8(u8"(是)")));
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SaveExpecting(U8(u8"                         保存到文件失败，按回车键返回...")));
  EXPECT_TRUE(GameBytes() == before);
  EXPECT_TRUE(ExitQuestionIn(Red));
  // The correction cannot write either.
  ASSERT_TRUE(SendAndWait("9", 22, U8(u8"修正会立即保存")));
  ASSERT_TRUE(SendAndWait("y", 22, U8(u8"                         存盘时出现异常，按回车键返回...")));
  EXPECT_EQ(screen.Foreground(25, 22), Red);
  screen.Send(Enter);
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_TRUE(GameBytes() == before);
}

TEST_F(MainMenu, TheCorrectionTogglesItsThreeBytesAndKeepsTheRest) {
  MakeGameFile();
  const auto original = GameBytes();
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  const std::string done = U8(u8"                         已完成相关修正，按回车键返回...");

  // N and Esc do nothing.
  for (const char* answer : {"n", Esc}) {
    ASSERT_TRUE(SendAndWait("9", 22, U8(u8"                       修正会立即保存，确认？(Y=是，N=否)")));
    EXPECT_EQ(screen.ColumnOf(20, "[9]"), 33);
    screen.Send(answer);
    ASSERT_TRUE(WaitMainMenu());
  }
  EXPECT_TRUE(GameBytes() == original);

  const std::uint32_t toggle = GameFileMaker::ToggleOffset;
  const std::vector<std::vector<int>> states = {{155, 124, 21}, {150, 136, 19}};
  std::vector<std::uint8_t> afterFirst;
  for (const auto& state : states) {
    ASSERT_TRUE(SendAndWait("9", 22, U8(u8"修正会立即保存")));
    ASSERT_TRUE(SendAndWait("y", 22, done));
    EXPECT_EQ(screen.Foreground(25, 22), Yellow);
    screen.Send(Enter);
    ASSERT_TRUE(WaitMainMenu());
    const auto bytes = GameBytes();
    ASSERT_EQ(bytes.size(), 825784u);
    EXPECT_EQ((std::vector<int>{bytes[toggle], bytes[toggle + 1], bytes[toggle + 2]}), state);
    const std::vector<std::pair<std::uint32_t, int>> fixed = {
        {83251, 117},  {626090, 117}, {373774, 160}, {373775, 130}, {373776, 146},
        {373777, 175}, {373784, 153}, {373785, 101}, {373786, 151}, {373787, 216}};
    for (const auto& [offset, value] : fixed) EXPECT_EQ(bytes[offset], value) << offset;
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
  layout.Positions = {{1, 0}, {4, 50}, {6, 223}, {12, 30}, {19, 100}, {23, 126}};
  ASSERT_TRUE(StartAtMainMenu(layout));
  auto& screen = Screen();
  const std::string question = U8(u8"                       确认都恢复到默认值吗？(Y=是，N=否)");
  EXPECT_NE(screen.RowText(10).find(U8(u8"(是)")), std::string::npos);
  EXPECT_NE(screen.RowText(13).find("(50%)"), std::string::npos);

  // Esc: straight back, no message.
  ASSERT_TRUE(SendAndWait("d", 22, question));
  EXPECT_EQ(screen.ColumnOf(20, "[D]"), 33);
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_NE(screen.RowText(13).find("(50%)"), std::string::npos);

  // N: a red message first, nothing restored.
  ASSERT_TRUE(SendAndWait("D", 22, question));
  ASSERT_TRUE(SendAndWait("n", 22, U8(u8"                         已放弃恢复默认，按回车键返回...")));
  EXPECT_EQ(screen.Foreground(25, 22), Red);
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_NE(screen.RowText(13).find("(50%)"), std::string::npos);
  EXPECT_TRUE(ExitQuestionIn(Yellow));

  // Y: every position back to its default, the war-power ones included.
  ASSERT_TRUE(SendAndWait("d", 22, question));
  ASSERT_TRUE(SendAndWait("y", 22, U8(u8"                         已恢复到默认值，按回车键返回...")));
  EXPECT_EQ(screen.Foreground(25, 22), Yellow);
  screen.Send(Enter);
  ASSERT_TRUE(WaitMainMenu());
  ExpectRows(8, DefaultMainMenu());
  EXPECT_TRUE(ExitQuestionIn(Red));
  screen.Send("8");
  ASSERT_TRUE(WaitWarPowerMenu());
  EXPECT_NE(screen.RowText(10).find("(16)"), std::string::npos);
  EXPECT_EQ(screen.RowText(16), std::string(27, ' ') + U8(u8"[7].Oskett这些转移给(椋绔)"));
  EXPECT_NE(screen.RowText(18).find(U8(u8"(否)")), std::string::npos);
  screen.Send("0");
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SaveExpecting(Saved));
  for (int position = 1; position <= 23; ++position) {
    EXPECT_EQ(PositionInFile(position), GameFileMaker::ReleasePatchPoints[position - 1].Value) << position;
  }
}

TEST_F(MainMenu, KeypadDigitsAndLowerCaseLettersSelect) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  ASSERT_TRUE(SendAndWait(KeypadDigit(1), 22, U8(u8"君主可任命自己为军师？")));
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait(KeypadDigit(4), 22, U8(u8"(5-95)：")));
  TypeLine("");
  ASSERT_TRUE(WaitMainMenu());
  // Keys outside the menu's list are dropped; the next listed key counts.
  ASSERT_TRUE(SendAndWait("xq \r" + KeypadDigit(9), 22, U8(u8"修正会立即保存")));
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait("h", 8, U8(u8"几 个 重 要 提 示")));
  screen.Send("0");
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait(KeypadDigit(8), 8, U8(u8"武 力 和 必 杀")));
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  ExpectRows(8, DefaultMainMenu());
}

}  // namespace
}  // namespace AdjustorTest
