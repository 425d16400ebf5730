// The page of hints behind key H. It changes nothing and waits only for a key
// that leaves it; its key list is its own, the menus' shared one is untouched.
#include "menus/MenuLoop.h"
#include "menus/MenuTable.h"
#include "menus/MenuTableCheck.h"
#include "menus/Screens.h"

namespace Adjustor {

namespace {

constexpr MenuRow Lines[] = {
    {.Label = "                        [*].修正只需一次，但多做也不会错"},
    {.Label = "                        [*].Misrel武力调整给其他人，是会受"},
    {.Label = "                            Vardoc调整给谁影响的，所以如果"},
    {.Label = "                            调整了Vardoc，应再确认下Misrel。"},
    {.Label = "                        [*].Oskett不受他们影响，而且可调整"},
    {.Label = "                            给任何人(0->782)。想想从一岁"},
    {.Label = "                            开始、每岁加一个点的效果吧！"},
    {.Label = "                        [*].最后提醒，修改后别忘了在主界"},
    {.Label = "                            面按下[S]，选择[Y]保存结果。"},
    {.Label = "                        [0].返回到主菜单"},
};
static_assert(MenuTableIsSound<Lines, TipsPageLines>());

constexpr MenuPage Page = {"                                几 个 重 要 提 示", Lines, "                        请选择："};

const wConsole::KeySet LeaveKeys = {'0', wConsole::KeyBackspace, wConsole::KeyEsc};

}  // namespace

void ShowTipsPage() {
  DrawMenu(Page);
  wConsole::ReadKeyFrom(LeaveKeys, true);
}

}  // namespace Adjustor
