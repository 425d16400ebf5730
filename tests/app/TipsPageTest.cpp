// The tips page end to end: its lines, the keys it ignores and the keys that
// leave it, and that it changes nothing.
#include "AdjustorSession.h"
#include "ScreenRows.h"

namespace AdjustorTest {
namespace {

// Hint lines start at column 24; More indents their wrapped continuation lines four columns
// further, to 28.
const std::string Hint(24, ' ');
const std::string More(28, ' ');

// Each instance gets one key that must take the page back to the main menu.
class TipsPage : public AdjustorSession, public testing::WithParamInterface<std::string> {};

TEST_P(TipsPage, ShowsTheHintsIgnoresOtherKeysAndLeaves) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  // An edit first: the page must leave the unsaved state as it is.
  ASSERT_TRUE(SendAndWait("3", MainRows.Answer, YesNo));
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(3), U8(u8"(是)")));
  ASSERT_TRUE(WaitMainMenu());

  screen.Send("H");
  // The page is ready once the cursor rests at column 32 of its choice row.
  ASSERT_TRUE(screen.WaitForCursor(32, TipsRows.Choice));
  ExpectRows(TipsRows.Title, {
                    std::string(32, ' ') + U8(u8"几 个 重 要 提 示"),
                    std::string(22, ' ') + std::string(36, '='),
                    Hint + U8(u8"[*].修正只需一次，但多做也不会错"),
                    Hint + U8(u8"[*].Misrel武力调整给其他人，是会受"),
                    More + U8(u8"Vardoc调整给谁影响的，所以如果"),
                    More + U8(u8"调整了Vardoc，应再确认下Misrel。"),
                    Hint + U8(u8"[*].Oskett不受他们影响，而且可调整"),
                    More + U8(u8"给任何人(0->782)。想想从一岁"),
                    More + U8(u8"开始、每岁加一个点的效果吧！"),
                    Hint + U8(u8"[*].最后提醒，修改后别忘了在主界"),
                    More + U8(u8"面按下[S]，选择[Y]保存结果。"),
                    Hint + U8(u8"[0].返回到主菜单"),
                    Hint + U8(u8"请选择："),
                    std::string(22, ' ') + std::string(36, '='),
                    "",
                });
  EXPECT_EQ(screen.Foreground(32, TipsRows.Title), Red);
  EXPECT_EQ(screen.Foreground(24, TipsRows.Choice), Yellow);
  EXPECT_EQ(screen.Foreground(24, TipsRows.Line(1)), Plain);
  // The bracketed range on the sixth line is plain text.
  EXPECT_EQ(screen.Foreground(screen.ColumnOf(TipsRows.Line(6), "0->782"), TipsRows.Line(6)), Plain);

  // None of these keys is on the page's list: digits 1 to 9, Enter, space, letters and keypad 5.
  // Settle lets them all be handled before the cursor and title are checked for no change.
  screen.Send(std::string("123456789") + "\r sdh" + KeypadDigit(5));
  screen.Settle();
  EXPECT_EQ(screen.Cursor(), std::make_pair(32, TipsRows.Choice));
  EXPECT_EQ(screen.RowText(TipsRows.Title), std::string(32, ' ') + U8(u8"几 个 重 要 提 示"));

  screen.Send(GetParam());
  ASSERT_TRUE(WaitMainMenu());
  // The (是) mark surviving the round trip shows the page dropped no edit.
  EXPECT_NE(screen.RowText(MainRows.Line(3)).find(U8(u8"(是)")), std::string::npos);
  // Red is expected because the earlier edit was never saved.
  EXPECT_TRUE(ExitQuestionIn(Red));
}

std::string LeaveKeyName(const testing::TestParamInfo<std::string>& info) {
  // These names must stay in the same order and number as the values passed to
  // INSTANTIATE_TEST_SUITE_P, since info.index picks the name.
  static const char* const names[] = {"Zero", "KeypadZero", "Backspace", "Esc"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(LeaveKeys, TipsPage,
                         testing::Values(std::string("0"), KeypadDigit(0), std::string(Backspace), std::string(Esc)),
                         LeaveKeyName);

}  // namespace
}  // namespace AdjustorTest
