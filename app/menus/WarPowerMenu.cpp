// The war-power and special-kill menu (VardocWarPower to SpecialKillBelowToo): hidden war power
// of Vardoc and Misrel and who receives it, the age and steps of Oskett's
// growth and who receives it, and the officer whose special kill holds.
#include <cstdio>
#include <string>

#include "menus/MenuCommands.h"
#include "menus/MenuLoop.h"
#include "menus/MenuTable.h"
#include "menus/MenuSettings.h"
#include "menus/MenuTableCheck.h"
#include "menus/Screens.h"
#include "settings/SettingsModel.h"
#include "xData.h"

namespace Adjustor {

namespace {

constexpr const Setting& MisrelReceiverSetting = *FindSetting("misrel_receiver");

// The receiver of Misrel's points is typed as an officer number above
// Vardoc's receiver (the settings model keeps it as the distance from it), so
// its prompt and range are known only when it is asked.
void MisrelReceiverCommand(std::string_view tag) {
  const NumberRange range = SettingRange(MisrelReceiverSetting, xData::CurrentTable);
  char prompt[64];
  std::snprintf(prompt, sizeof prompt, "     Misrel这些转移给谁(%d-%d)：", range.Low, range.High);
  const std::string text = std::string(22, ' ') + prompt;
  NumberCommand(tag, text, range.Low, range.High,
                [](int value) { StoreSetting(MisrelReceiverSetting, xData::CurrentTable, value); });
}

constexpr MenuRow Rows[] = {
    {.Key = '1',
     .Label = "                           [1].Vardoc隐藏几点武力",
     .Kind = RowKind::Setting,
     .Question = "                           Vardoc隐藏几点武力(1-99)：",
     .Setting = SettingIndex("vardoc_hidden_power")},
    {.Key = '2',
     .Label = "                           [2].Vardoc",
     .Kind = RowKind::Setting,
     .Question = "                           Vardoc这些转移给谁(0-254)：",
     .Setting = SettingIndex("vardoc_receiver")},
    {.Key = '3',
     .Label = "                           [3].Misrel隐藏几点武力",
     .Kind = RowKind::Setting,
     .Question = "                           Misrel隐藏几点武力(1-99)：",
     .Setting = SettingIndex("misrel_hidden_power")},
    {.Key = '4',
     .Label = "                           [4].Misrel",
     .Kind = RowKind::Command,
     .Setting = SettingIndex("misrel_receiver"),
     .Run = MisrelReceiverCommand},
    {.Key = '5',
     .Label = "                           [5].Oskett几岁起加武力",
     .Kind = RowKind::Setting,
     .Question = "                           Oskett几岁起加武力(1-99)：",
     .Setting = SettingIndex("oskett_growth_age")},
    {.Key = '6',
     .Label = "                           [6].每隔几岁加一个点",
     .Kind = RowKind::Setting,
     .Question = "                           Oskett每几岁加一点(1-10)：",
     .Setting = SettingIndex("oskett_growth_years")},
    {.Key = '7',
     .Label = "                           [7].Oskett",
     .Kind = RowKind::Setting,
     .Question = "                           Oskett这些转移给谁(0-782)：",
     .Setting = SettingIndex("oskett_receiver")},
    {.Key = '8',
     .Label = "                           [8].必杀不可破的武将",
     .Kind = RowKind::Setting,
     .Question = "                           必杀不可破的武将(0-782)：",
     .Setting = SettingIndex("special_kill_officer")},
    {.Key = '9',
     .Label = "                           [9].是否之前的都不可破",
     .Kind = RowKind::Setting,
     .Question = "                        是否之前的都不可破？(Y=是，N=否)",
     .Setting = SettingIndex("special_kill_all_before")},
    {.Key = '0',
     .OtherKeys = {wConsole::KeyBackspace, wConsole::KeyEsc},
     .Label = "                           [0].返回到主菜单",
     .Kind = RowKind::Command,
     .Leaves = true},
};
static_assert(MenuTableIsSound<Rows, WarPowerMenuLines, WarPowerMenuSettings>());

constexpr MenuPage Page = {"                                 武 力 和 必 杀", Rows, "                           请选择："};

}  // namespace

void WarPowerMenu() { RunMenu(Page); }

const MenuPage& WarPowerMenuPage() { return Page; }

}  // namespace Adjustor
