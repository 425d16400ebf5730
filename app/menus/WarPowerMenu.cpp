// The war-power and special-kill menu (VardocWarPower to SpecialKillBelowToo): hidden war power
// of Vardoc and Misrel and who receives it, the age and steps of Oskett's
// growth and who receives it, and the officer whose special kill holds.
#include <cstdio>
#include <string>

#include "menus/MenuCommands.h"
#include "menus/MenuLoop.h"
#include "menus/MenuTable.h"
#include "menus/MenuTableCheck.h"
#include "menus/MenuValues.h"
#include "menus/Screens.h"
#include "xData.h"

namespace Adjustor {

namespace {

// Misrel's receiver is Vardoc's receiver plus the distance kept for Misrel; past 255
// the game cannot use it, and the row says so instead of naming anyone.
MenuValue MisrelValue() {
  const int officer = ValueAt(xData::VardocReceiver) + ValueAt(xData::MisrelReceiverDistance);
  if (officer > 255) return {"这些转移给(异常)", wConsole::White};
  return OfficerValue(officer);
}

// The receiver of Misrel's points is typed as an officer number above
// Vardoc's receiver and kept as the distance from it, so its prompt and range
// are known only when it is asked.
void MisrelReceiverCommand(std::string_view tag) {
  const int base = ValueAt(xData::VardocReceiver);
  char prompt[64];
  std::snprintf(prompt, sizeof prompt, "     Misrel这些转移给谁(%d-255)：", base + 1);
  const std::string text = std::string(22, ' ') + prompt;
  NumberCommand(tag, text, base + 1, 255, [base](int value) { SetValue(xData::MisrelReceiverDistance, value - base); });
}

// Oskett's growth starts at an age kept twice: as the age and as its
// complement to 256.
void KeepAge(int age) {
  SetValue(xData::OskettAge, age);
  SetValue(xData::OskettAgeNegated, 256 - age);
}

// The special-kill officer is shown by number, not by name.
MenuValue SpecialKillValue() { return {TwoDigits(WordAt(xData::SpecialKillLow))}; }

constexpr MenuRow Rows[] = {
    {.Key = '1',
     .Label = "                           [1].Vardoc隐藏几点武力",
     .Kind = RowKind::Count,
     .Question = "                           Vardoc隐藏几点武力(1-99)：",
     .Position = xData::VardocWarPower,
     .Low = 1,
     .High = 99},
    {.Key = '2',
     .Label = "                           [2].Vardoc",
     .Kind = RowKind::Officer,
     .Question = "                           Vardoc这些转移给谁(0-254)：",
     .Position = xData::VardocReceiver,
     .Low = 0,
     .High = 254},
    {.Key = '3',
     .Label = "                           [3].Misrel隐藏几点武力",
     .Kind = RowKind::Count,
     .Question = "                           Misrel隐藏几点武力(1-99)：",
     .Position = xData::MisrelWarPower,
     .Low = 1,
     .High = 99},
    {.Key = '4',
     .Label = "                           [4].Misrel",
     .Kind = RowKind::Command,
     .Value = MisrelValue,
     .Run = MisrelReceiverCommand},
    {.Key = '5',
     .Label = "                           [5].Oskett几岁起加武力",
     .Kind = RowKind::Count,
     .Question = "                           Oskett几岁起加武力(1-99)：",
     .Position = xData::OskettAge,
     .Low = 1,
     .High = 99,
     .Store = KeepAge},
    {.Key = '6',
     .Label = "                           [6].每隔几岁加一个点",
     .Kind = RowKind::Count,
     .Question = "                           Oskett每几岁加一点(1-10)：",
     .Position = xData::OskettYearsPerPoint,
     .Low = 1,
     .High = 10},
    {.Key = '7',
     .Label = "                           [7].Oskett",
     .Kind = RowKind::Officer,
     .Question = "                           Oskett这些转移给谁(0-782)：",
     .Position = xData::OskettReceiverLow,
     .Low = 0,
     .High = 782},
    {.Key = '8',
     .Label = "                           [8].必杀不可破的武将",
     .Kind = RowKind::Officer,
     .Question = "                           必杀不可破的武将(0-782)：",
     .Position = xData::SpecialKillLow,
     .Low = 0,
     .High = 782,
     .Value = SpecialKillValue},
    {.Key = '9',
     .Label = "                           [9].是否之前的都不可破",
     .Kind = RowKind::Switch,
     .Question = "                        是否之前的都不可破？(Y=是，N=否)",
     .Bytes = {{xData::SpecialKillBelowToo, 126, 116}}},
    {.Key = '0',
     .OtherKeys = {wConsole::KeyBackspace, wConsole::KeyEsc},
     .Label = "                           [0].返回到主菜单",
     .Kind = RowKind::Command,
     .Leaves = true},
};
static_assert(MenuTableIsSound<Rows, WarPowerMenuLines>());

constexpr MenuPage Page = {"                                 武 力 和 必 杀", Rows, "                           请选择："};

}  // namespace

void WarPowerMenu() { RunMenu(Page); }

const MenuPage& WarPowerMenuPage() { return Page; }

}  // namespace Adjustor
