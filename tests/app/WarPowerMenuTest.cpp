// The war-power and special-kill menu end to end: its screen, its number and
// officer commands with their ranges, the abnormal receiver, the switch.
#include "AdjustorSession.h"
#include "PatchPointNames.h"
#include "ScreenRows.h"

namespace AdjustorTest {
namespace {

// Every labelled menu row starts at column 27.
const std::string Label(27, ' ');

// The helpers use ASSERT macros in void functions, and these return only from the helper. Callers
// therefore wrap each call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
class WarPowerMenu : public AdjustorSession {
 protected:
  // Starts at the main menu and opens this menu.
  void Open(const GameFileMaker::GameFileLayout& layout = {}) {
    ASSERT_TRUE(StartAtMainMenu(layout));
    Screen().Send("8");
    ASSERT_TRUE(WaitWarPowerMenu());
  }
  // Runs a number command: key, then the typed line; waits for the menu again.
  void Type(const std::string& key, const std::string& prompt, const std::string& line) {
    // SendAndWait returns once the prompt text shows on the answer row. Only then is the line
    // typed.
    ASSERT_TRUE(SendAndWait(key, WarRows.Answer, prompt));
    TypeLine(line);
    ASSERT_TRUE(WaitWarPowerMenu());
  }
  // Back to the main menu, save, and back into this menu.
  void SaveFromMainMenu() {
    Screen().Send("0");
    ASSERT_TRUE(WaitMainMenu());
    // Saving is done from the main menu, so the test leaves this menu and saves before
    // PositionInFile reads the written bytes.
    ASSERT_TRUE(SaveExpecting(Saved));
    Screen().Send("8");
    ASSERT_TRUE(WaitWarPowerMenu());
  }
};

TEST_F(WarPowerMenu, ShowsTheDefaults) {
  ASSERT_NO_FATAL_FAILURE(Open());
  auto& screen = Screen();
  ExpectRows(WarRows.Title, {
                    std::string(33, ' ') + U8(u8"武 力 和 必 杀"),
                    std::string(22, ' ') + std::string(36, '='),
                    Label + U8(u8"[1].Vardoc隐藏几点武力(16)"),
                    Label + U8(u8"[2].Vardoc这些转移给(晗椤)"),
                    Label + U8(u8"[3].Misrel隐藏几点武力(07)"),
                    Label + U8(u8"[4].Misrel这些转移给(绡枘)"),
                    Label + U8(u8"[5].Oskett几岁起加武力(60)"),
                    Label + U8(u8"[6].每隔几岁加一个点(05)"),
                    Label + U8(u8"[7].Oskett这些转移给(椋绔)"),
                    Label + U8(u8"[8].必杀不可破的武将(02)"),
                    Label + U8(u8"[9].是否之前的都不可破(否)"),
                    Label + U8(u8"[0].返回到主菜单"),
                    Label + U8(u8"请选择："),
                    std::string(22, ' ') + std::string(36, '='),
                });
  EXPECT_EQ(screen.Cursor(), std::make_pair(35, WarRows.Choice));
  EXPECT_EQ(screen.Foreground(33, WarRows.Title), Red);
  EXPECT_EQ(screen.Foreground(27, WarRows.Choice), Yellow);
  EXPECT_EQ(screen.Foreground(27, WarRows.Line(1)), Plain);
  // The value 16 sits at digits and digits+1 in grey, with plain text on both sides of it.
  const int digits = screen.ColumnOf(WarRows.Line(1), "16");
  EXPECT_EQ(screen.Foreground(digits - 1, WarRows.Line(1)), Plain);
  EXPECT_EQ(screen.Foreground(digits, WarRows.Line(1)), Grey);
  EXPECT_EQ(screen.Foreground(digits + 2, WarRows.Line(1)), Plain);
  // The officer's name between the brackets is dark grey too.
  const int open = screen.ColumnOf(WarRows.Line(2), "(");
  EXPECT_EQ(screen.Foreground(open, WarRows.Line(2)), Plain);
  EXPECT_EQ(screen.Foreground(open + 1, WarRows.Line(2)), Grey);
}

// One row of the number-command table, with the key, the full prompt row, the typed line, the row
// that must change and the bytes expected after saving.
struct NumberEntry {
  const char* Name;
  const char* Key;
  // Prompt holds the whole answer row, including the 27 leading spaces.
  const char8_t* Prompt;
  const char* Line;
  int Row;
  const char8_t* Shown;        // the row's value text afterwards
  std::map<int, int> Stored;   // patch point -> byte in the file after saving
};

class NumberCommands : public WarPowerMenu, public testing::WithParamInterface<NumberEntry> {};

TEST_P(NumberCommands, StoreTheTypedValue) {
  const NumberEntry& entry = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open());
  auto& screen = Screen();
  ASSERT_TRUE(SendAndWait(entry.Key, WarRows.Answer, U8(entry.Prompt)));
  // The chosen key is echoed in brackets at column 35 of the choice row.
  EXPECT_EQ(screen.ColumnOf(WarRows.Choice, std::string("[") + entry.Key + "]"), 35);
  EXPECT_EQ(screen.Foreground(27, WarRows.Answer), Yellow);
  TypeLine(entry.Line);
  ASSERT_TRUE(WaitWarPowerMenu());
  EXPECT_NE(screen.RowText(entry.Row).find(U8(entry.Shown)), std::string::npos) << screen.Dump();
  // After a command the answer row is cleared.
  EXPECT_EQ(screen.RowText(WarRows.Answer), "");
  ASSERT_NO_FATAL_FAILURE(SaveFromMainMenu());
  // Every listed patch point is checked and named on failure. For example, 600 is stored as low 88
  // and high 2 (2×256+88), 782 as low 14 and high 3 (3×256+14), and Oskett's age of 1 or 99 is
  // paired with 256 minus it (255, 157).
  for (const auto& [position, value] : entry.Stored) EXPECT_EQ(PositionInFile(position), value) << NameOf(position);
}

// Misrel's range starts one above Vardoc's receiver, 3-255 with the default of 2. Entering 200
// saves Vardoc's receiver 2 with a distance of 198, so 2+198 gives 200. The
// OskettReceiverWithoutName case shows the bare number 600 in place of a name.
INSTANTIATE_TEST_SUITE_P(
    Commands, NumberCommands,
    testing::Values(
        NumberEntry{"VardocPoints", "1", u8"                           Vardoc隐藏几点武力(1-99)：", "5", WarRows.Line(1), u8"(05)", {{xData::VardocWarPower, 5}}},
        NumberEntry{"VardocReceiver", "2", u8"                           Vardoc这些转移给谁(0-254)：", "0", WarRows.Line(2),
                    u8"这些转移给(缃鸬)", {{xData::VardocReceiver, 0}, {xData::MisrelReceiverDistance, 6}}},
        NumberEntry{"MisrelPoints", "3", u8"                           Misrel隐藏几点武力(1-99)：", "99", WarRows.Line(3), u8"(99)", {{xData::MisrelWarPower, 99}}},
        NumberEntry{"MisrelReceiver", "4", u8"                           Misrel这些转移给谁(3-255)：", "200", WarRows.Line(4),
                    u8"这些转移给(莪鹌)", {{xData::VardocReceiver, 2}, {xData::MisrelReceiverDistance, 198}}},
        NumberEntry{"OskettAgeOne", "5", u8"                           Oskett几岁起加武力(1-99)：", "1", WarRows.Line(5), u8"(01)", {{xData::OskettAge, 1}, {xData::OskettAgeNegated, 255}}},
        NumberEntry{"OskettAgeNinetyNine", "5", u8"                           Oskett几岁起加武力(1-99)：", "99", WarRows.Line(5),
                    u8"(99)", {{xData::OskettAge, 99}, {xData::OskettAgeNegated, 157}}},
        NumberEntry{"OskettSteps", "6", u8"                           Oskett每几岁加一点(1-10)：", "10", WarRows.Line(6), u8"(10)", {{xData::OskettYearsPerPoint, 10}}},
        NumberEntry{"OskettReceiverWithoutName", "7", u8"                           Oskett这些转移给谁(0-782)：",
                    "600", WarRows.Line(7), u8"这些转移给谁(600)", {{xData::OskettReceiverLow, 88}, {xData::OskettReceiverHigh, 2}}},
        NumberEntry{"OskettReceiver256", "7", u8"                           Oskett这些转移给谁(0-782)：", "256",
                    WarRows.Line(7), u8"这些转移给(绡硗)", {{xData::OskettReceiverLow, 0}, {xData::OskettReceiverHigh, 1}}},
        NumberEntry{"SpecialKill782", "8", u8"                           必杀不可破的武将(0-782)：", "782", WarRows.Line(8),
                    u8"(782)", {{xData::SpecialKillLow, 14}, {xData::SpecialKillHigh, 3}}},
        NumberEntry{"SpecialKill5", "8", u8"                           必杀不可破的武将(0-782)：", "5", WarRows.Line(8), u8"(05)", {{xData::SpecialKillLow, 5}, {xData::SpecialKillHigh, 0}}}),
    [](const testing::TestParamInfo<NumberEntry>& info) { return std::string(info.param.Name); });

struct Rejection {
  const char* Key;
  const char* Line;
};

// Each rejected line needs one more key to dismiss the message. Afterwards the menu must be back
// with nothing changed.
TEST_F(WarPowerMenu, RejectsNumbersOutsideEachRange) {
  ASSERT_NO_FATAL_FAILURE(Open());
  auto& screen = Screen();
  std::vector<std::string> before;
  for (int line = 1; line <= 8; ++line) before.push_back(screen.RowText(WarRows.Line(line)));
  // Each value lies just outside its command's range: 0 or 100 for 1-99, 255 or -1 for 0-254, 2
  // below Misrel's start of 3, 256, 11 and 783. A trailing space, a letter and a symbol are also
  // refused.
  const Rejection rejections[] = {{"1", "0"},   {"1", "100"}, {"2", "255"}, {"2", "-1"},  {"3", "0"},
                                  {"4", "2"},   {"4", "256"}, {"5", "100"}, {"6", "0"},   {"6", "11"},
                                  {"7", "783"}, {"8", "783"}, {"8", "1 "},  {"1", "x"},   {"7", "$"}};
  for (const Rejection& rejection : rejections) {
    ASSERT_TRUE(SendAndWait(rejection.Key, WarRows.Answer, U8(u8"：")));
    TypeLine(rejection.Line);
    ASSERT_TRUE(screen.WaitForText(WarRows.Answer, Invalid));
    // The invalid-input message is red from column 25.
    EXPECT_EQ(screen.Foreground(25, WarRows.Answer), Red);
    // A space dismisses the message here; another test uses Enter.
    screen.Send(" ");
    ASSERT_TRUE(WaitWarPowerMenu());
  }
  // An empty line at every prompt: back at once.
  for (const char* key : {"1", "2", "3", "4", "5", "6", "7", "8"}) {
    ASSERT_NO_FATAL_FAILURE(Type(key, U8(u8"："), ""));
  }
  ExpectRows(WarRows.Line(1), before);
  screen.Send(Backspace);
  ASSERT_TRUE(WaitMainMenu());
  // Yellow goes with nothing pending, since every input was refused or empty.
  EXPECT_TRUE(ExitQuestionIn(Yellow));
}

TEST_F(WarPowerMenu, MisrelsRangeStartsAboveVardocsReceiver) {
  GameFileMaker::GameFileLayout layout;
  // With Vardoc's receiver at 254 the Misrel range narrows to the single value 255.
  layout.Positions = {{xData::VardocReceiver, 254}};
  ASSERT_NO_FATAL_FAILURE(Open(layout));
  auto& screen = Screen();
  ASSERT_NO_FATAL_FAILURE(Type("4", U8(u8"                           Misrel这些转移给谁(255-255)："), "255"));
  EXPECT_EQ(screen.RowText(WarRows.Line(4)), Label + U8(u8"[4].Misrel这些转移给(昃硭)"));
  ASSERT_NO_FATAL_FAILURE(SaveFromMainMenu());
  // The saved distance is 255 minus 254.
  EXPECT_EQ(PositionInFile(xData::MisrelReceiverDistance), 1);
}

TEST_F(WarPowerMenu, WithVardocsReceiverAt255MisrelsCommandAcceptsNothing) {
  GameFileMaker::GameFileLayout layout;
  // With Vardoc's receiver at 255 the range becomes 256-255, which is empty. Both 255 and 256 are
  // then refused.
  layout.Positions = {{xData::VardocReceiver, 255}, {xData::MisrelReceiverDistance, 0}};
  ASSERT_NO_FATAL_FAILURE(Open(layout));
  auto& screen = Screen();
  for (const char* line : {"255", "256"}) {
    ASSERT_TRUE(SendAndWait("4", WarRows.Answer, U8(u8"                           Misrel这些转移给谁(256-255)：")));
    TypeLine(line);
    ASSERT_TRUE(screen.WaitForText(WarRows.Answer, Invalid));
    // Enter dismisses the invalid-input message too.
    screen.Send("\r");
    ASSERT_TRUE(WaitWarPowerMenu());
  }
  // The row keeps showing the receiver it had when the menu opened.
  EXPECT_EQ(screen.RowText(WarRows.Line(4)), Label + U8(u8"[4].Misrel这些转移给(昃硭)"));
}

TEST_F(WarPowerMenu, AMisrelReceiverBeyond255ShowsAsAbnormalAndCannotBeSaved) {
  ASSERT_NO_FATAL_FAILURE(Open());
  auto& screen = Screen();
  ASSERT_NO_FATAL_FAILURE(Type("4", U8(u8"(3-255)："), "200"));
  // Misrel's receiver is Vardoc's plus the stored distance, as the saved bytes show (2+198,
  // 254+1). Moving Vardoc's receiver to 100 therefore puts Misrel at 298, which is past 255.
  ASSERT_NO_FATAL_FAILURE(Type("2", U8(u8"(0-254)："), "100"));
  EXPECT_EQ(screen.RowText(WarRows.Line(4)), Label + U8(u8"[4].Misrel这些转移给(异常)"));
  const int word = screen.ColumnOf(WarRows.Line(4), U8(u8"异常"));
  EXPECT_EQ(screen.Foreground(word - 1, WarRows.Line(4)), Plain);
  // Each wide character takes two columns, so the white word covers word to word+3 and plain text
  // resumes at word+4.
  EXPECT_EQ(screen.Foreground(word, WarRows.Line(4)), White);
  EXPECT_EQ(screen.Foreground(word + 2, WarRows.Line(4)), White);
  EXPECT_EQ(screen.Foreground(word + 4, WarRows.Line(4)), Plain);
  screen.Send("0");
  ASSERT_TRUE(WaitMainMenu());
  // The refused save must leave every byte of the game file as it was.
  const auto before = GameBytes();
  ASSERT_TRUE(SaveExpecting(U8(u8"                         隐藏武力的武将冲突，无法保存...")));
  EXPECT_TRUE(GameBytes() == before);
  // Red here because the edits are still pending after the refused save.
  EXPECT_TRUE(ExitQuestionIn(Red));
}

TEST_F(WarPowerMenu, TheSwitchAnswersYesNoAndEsc) {
  ASSERT_NO_FATAL_FAILURE(Open());
  auto& screen = Screen();
  const std::string question = U8(u8"                        是否之前的都不可破？(Y=是，N=否)");
  ASSERT_TRUE(SendAndWait("9", WarRows.Answer, question));
  // The [9] echo also lands at column 35.
  EXPECT_EQ(screen.ColumnOf(WarRows.Choice, "[9]"), 35);
  EXPECT_EQ(screen.Foreground(24, WarRows.Answer), Yellow);
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForText(WarRows.Line(9), U8(u8"(是)")));
  ASSERT_TRUE(WaitWarPowerMenu());
  ASSERT_NO_FATAL_FAILURE(SaveFromMainMenu());
  EXPECT_EQ(PositionInFile(xData::SpecialKillBelowToo), 126);

  ASSERT_TRUE(SendAndWait("9", WarRows.Answer, question));
  // Esc at the question keeps the earlier yes. A second Esc leaves the menu.
  screen.Send(Esc);
  ASSERT_TRUE(WaitWarPowerMenu());
  EXPECT_NE(screen.RowText(WarRows.Line(9)).find(U8(u8"(是)")), std::string::npos);
  screen.Send(Esc);
  ASSERT_TRUE(WaitMainMenu());
  // Yellow, because the yes was already saved.
  EXPECT_TRUE(ExitQuestionIn(Yellow));

  screen.Send("8");
  ASSERT_TRUE(WaitWarPowerMenu());
  ASSERT_TRUE(SendAndWait("9", WarRows.Answer, question));
  screen.Send("n");
  ASSERT_TRUE(screen.WaitForText(WarRows.Line(9), U8(u8"(否)")));
  ASSERT_TRUE(WaitWarPowerMenu());
  ASSERT_NO_FATAL_FAILURE(SaveFromMainMenu());
  EXPECT_EQ(PositionInFile(xData::SpecialKillBelowToo), 116);
}

TEST_F(WarPowerMenu, KeypadDigitsSelectAndZeroBackspaceEscLeave) {
  ASSERT_NO_FATAL_FAILURE(Open());
  auto& screen = Screen();
  // Keypad 3 selects command 3 just as the digit key does.
  ASSERT_TRUE(SendAndWait(KeypadDigit(3), WarRows.Answer, U8(u8"Misrel隐藏几点武力(1-99)：")));
  TypeLine("12");
  ASSERT_TRUE(screen.WaitForText(WarRows.Line(3), "(12)"));
  ASSERT_TRUE(WaitWarPowerMenu());
  // Each leave key is tried in turn. The unsaved 12 must still be shown each time the menu
  // reopens.
  for (const std::string& leave : {std::string("0"), std::string(Backspace), std::string(Esc), KeypadDigit(0)}) {
    // Letters are not in this menu's list.
    screen.Send("sdh" + leave);
    ASSERT_TRUE(WaitMainMenu());
    ExpectRows(MainRows.Title, {std::string(33, ' ') + U8(u8"主 功 能 菜 单")});
    screen.Send("8");
    ASSERT_TRUE(WaitWarPowerMenu());
    EXPECT_NE(screen.RowText(WarRows.Line(3)).find("(12)"), std::string::npos);
  }
  screen.Send("0");
  ASSERT_TRUE(WaitMainMenu());
  // The 12 was never saved, so the exit question is red.
  EXPECT_TRUE(ExitQuestionIn(Red));
}

}  // namespace
}  // namespace AdjustorTest
