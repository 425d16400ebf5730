// The main menu: six switches and a percentage, the way into the war-power
// menu and the tips page, the one-time correction, save, defaults and exit.
#include "menus/ChangeNotes.h"
#include "menus/MenuLoop.h"
#include "menus/MenuTable.h"
#include "menus/MenuSettings.h"
#include "menus/MenuTableCheck.h"
#include "settings/SaveRule.h"
#include "menus/Screens.h"
#include "SharedState.h"
#include "xData.h"

namespace Adjustor {

namespace {

Outcome ApplyCorrectionNow() {
  if (xData::ApplyCorrection(GamePath)) {
    return {"                         已完成相关修正，按回车键返回...", wConsole::Yellow, MenuNoteOfTheChange()};
  }
  return {"                         存盘时出现异常，按回车键返回...", wConsole::Red, MenuNoteOfTheChange()};
}

Outcome SaveToFile() {
  if (ReceiversCollide(xData::CurrentTable)) {
    return {"                         隐藏武力的武将冲突，无法保存...", wConsole::Red};
  }
  if (!xData::SaveTable(GamePath, xData::CurrentTable)) {
    return {"                         保存到文件失败，按回车键返回...", wConsole::Red, MenuNoteOfTheChange()};
  }
  ModifiedFlag = false;
  return {"                         保存到文件成功，按回车键返回...", wConsole::Yellow, MenuNoteOfTheChange()};
}

Outcome RestoreDefaultValues() {
  ModifiedFlag = true;
  xData::RestoreDefaults();
  return {"                         已恢复到默认值，按回车键返回...", wConsole::Yellow};
}

// The table is the menu: the rows with a label are drawn in this order, and
// every row's keys select it. A setting's row is of this form:
//   {.Key = '1', .Label = "...", .Kind = RowKind::Setting, .Question = "...(Y=是，N=否)",
//    .Setting = SettingIndex("name")},
// naming its setting by its name in the settings model, which says what the
// row stores and shows; the rows of settings are the menu's span of the
// model's table (MenuSettings.h), in its order.
constexpr MenuRow Rows[] = {
    {.Key = '1',
     .Label = "                         [1].君主可任命自己为军师",
     .Kind = RowKind::Setting,
     .Question = "                       君主可任命自己为军师？(Y=是，N=否)",
     .Setting = SettingIndex("ruler_may_be_strategist")},
    {.Key = '2',
     .Label = "                         [2].进行赏赐不会消耗指令",
     .Kind = RowKind::Setting,
     .Question = "                       进行赏赐不会消耗指令？(Y=是，N=否)",
     .Setting = SettingIndex("rewards_keep_command")},
    {.Key = '3',
     .Label = "                         [3].武将被俘后不会被剁掉",
     .Kind = RowKind::Setting,
     .Question = "                       战败被俘后不会被剁掉？(Y=是，N=否)",
     .Setting = SettingIndex("captives_not_executed")},
    {.Key = '4',
     .Label = "                         [4].战场上学习阵型的几率",
     .Kind = RowKind::Setting,
     .Question = "                         战胜后学习阵型的几率(5-95)：",
     .Setting = SettingIndex("formation_learning_percent")},
    {.Key = '5',
     .Label = "                         [5].可重复任命同一个将军位",
     .Kind = RowKind::Setting,
     .Question = "                       可重复任命同一将军位？(Y=是，N=否)",
     .Setting = SettingIndex("general_post_repeatable")},
    {.Key = '6',
     .Label = "                         [6].在情报中显示隐居的武将",
     .Kind = RowKind::Setting,
     .Question = "                       在情报中显示隐居武将？(Y=是，N=否)",
     .Setting = SettingIndex("show_secluded_officers")},
    {.Key = '7',
     .Label = "                         [7].被灭国的电脑君主必投降",
     .Kind = RowKind::Setting,
     .Question = "                       被灭的电脑君主必投降？(Y=是，N=否)",
     .Setting = SettingIndex("destroyed_ruler_surrenders")},
    {.Key = '8', .Label = "                         [8].武将必杀和隐藏武力数据调整", .Kind = RowKind::Submenu, .Open = WarPowerMenu},
    {.Key = '9',
     .Label = "                         [9].修正(有援军/智力与政治对调)",
     .Kind = RowKind::Confirm,
     .Question = "                       修正会立即保存，确认？(Y=是，N=否)",
     .Action = ApplyCorrectionNow},
    {.Key = 'S',
     .Label = "                         [S].保存 [D].默认 [0].退出程序",
     .Kind = RowKind::Confirm,
     .Question = "                       确认保存修改到文件吗？(Y=是，N=否)",
     .Action = SaveToFile,
     .LabelColour = wConsole::Green},
    {.Key = 'D',
     .Kind = RowKind::Confirm,
     .Question = "                       确认都恢复到默认值吗？(Y=是，N=否)",
     .Action = RestoreDefaultValues,
     .OnNo = {"                         已放弃恢复默认，按回车键返回...", wConsole::Red}},
    {.Key = 'H', .Kind = RowKind::Submenu, .Open = ShowTipsPage},
    // The exit question warns in red while edits are unsaved; Y ends the run.
    {.Key = '0',
     .OtherKeys = {wConsole::KeyBackspace, wConsole::KeyEsc},
     .Kind = RowKind::Confirm,
     .Question = "                         确认要退出程序吗？(Y=是，N=否)",
     .UnsavedQuestion = "                        确认不保存就退出吗？(Y=是，N=否)",
     .Leaves = true},
};
static_assert(MenuTableIsSound<Rows, MainMenuLines, MainMenuSettings>());

constexpr MenuPage Page = {"                                 主 功 能 菜 单", Rows, "                         请选择："};

}  // namespace

void MainMenu() { RunMenu(Page); }

const MenuPage& MainMenuPage() { return Page; }

MenuLine CorrectionMenuLine() {
  for (const MenuRow& row : Rows) {
    if (row.Action == ApplyCorrectionNow) return {Page.Title, row.Label};
  }
  return {};
}

}  // namespace Adjustor
