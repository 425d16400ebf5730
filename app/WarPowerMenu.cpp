// The war-power and special-kill menu (positions 12 to 23): hidden war power
// of Vardoc and Misrel and who receives it, the age and steps of Oskett's
// growth and who receives it, and the officer whose special kill holds.
#include <array>
#include <cstdio>
#include <string>

#include "Adjustor.h"
#include "MenuCommands.h"
#include "MenuView.h"
#include "xData.h"

namespace Adjustor {

namespace {

constexpr std::array<SwitchByte, 1> Switch9 = {{{23, 126, 116}}};

// A number with at least two digits between parentheses: 5 shows as (05).
std::string TwoDigits(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "(%.2d)", number);
  return text;
}

MenuValue NumberValue(int position) { return {TwoDigits(ValueAt(position))}; }

MenuValue OfficerValue(int officer) { return {xData::OfficerText(static_cast<std::uint16_t>(officer))}; }

// Misrel's receiver is position 13 plus the distance in position 15; past 255
// the game cannot use it, and the row says so instead of naming anyone.
MenuValue MisrelValue() {
  const int officer = ValueAt(13) + ValueAt(15);
  if (officer > 255) return {"这些转移给(异常)", wConsole::White};
  return OfficerValue(officer);
}

// The receiver of Misrel's points is typed as an officer number above
// Vardoc's receiver and kept as the distance from it.
void MisrelReceiverCommand() {
  const int base = ValueAt(13);
  char prompt[64];
  std::snprintf(prompt, sizeof prompt, "     Misrel这些转移给谁(%d-255)：", base + 1);
  const std::string text = std::string(22, ' ') + prompt;
  NumberCommand("[4]", text, base + 1, 255, [base](int value) { SetValue(15, value - base); });
}

void AgeCommand() {
  NumberCommand("[5]", "                           Oskett几岁起加武力(1-99)：", 1, 99, [](int age) {
    SetValue(16, age);
    SetValue(17, 256 - age);
  });
}

constexpr std::array<MenuEntry, 12> Entries = {{
    {"                           [1].Vardoc隐藏几点武力", [] { return NumberValue(12); }, StreamColour, '1',
     [] {
       ByteCommand("[1]", "                           Vardoc隐藏几点武力(1-99)：", 1, 99, 12);
       return true;
     }},
    {"                           [2].Vardoc", [] { return OfficerValue(ValueAt(13)); }, StreamColour, '2',
     [] {
       ByteCommand("[2]", "                           Vardoc这些转移给谁(0-254)：", 0, 254, 13);
       return true;
     }},
    {"                           [3].Misrel隐藏几点武力", [] { return NumberValue(14); }, StreamColour, '3',
     [] {
       ByteCommand("[3]", "                           Misrel隐藏几点武力(1-99)：", 1, 99, 14);
       return true;
     }},
    {"                           [4].Misrel", MisrelValue, StreamColour, '4',
     [] {
       MisrelReceiverCommand();
       return true;
     }},
    {"                           [5].Oskett几岁起加武力", [] { return NumberValue(16); }, StreamColour, '5',
     [] {
       AgeCommand();
       return true;
     }},
    {"                           [6].每隔几岁加一个点", [] { return NumberValue(18); }, StreamColour, '6',
     [] {
       ByteCommand("[6]", "                           Oskett每几岁加一点(1-10)：", 1, 10, 18);
       return true;
     }},
    {"                           [7].Oskett", [] { return OfficerValue(WordAt(19)); }, StreamColour, '7',
     [] {
       OfficerNumberCommand("[7]", "                           Oskett这些转移给谁(0-782)：", 19);
       return true;
     }},
    {"                           [8].必杀不可破的武将", [] { return MenuValue{TwoDigits(WordAt(21))}; }, StreamColour,
     '8',
     [] {
       OfficerNumberCommand("[8]", "                           必杀不可破的武将(0-782)：", 21);
       return true;
     }},
    {"                           [9].是否之前的都不可破", [] { return SwitchValue(23); }, StreamColour, '9',
     [] {
       SwitchCommand("[9]", "                        是否之前的都不可破？(Y=是，N=否)", Switch9);
       return true;
     }},
    {"                           [0].返回到主菜单", nullptr, StreamColour, '0', [] { return false; }},
    {"", nullptr, StreamColour, wConsole::KeyBackspace, [] { return false; }},
    {"", nullptr, StreamColour, wConsole::KeyEsc, [] { return false; }},
}};

const wConsole::KeySet WarPowerKeys = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
                                       wConsole::KeyBackspace, wConsole::KeyEsc};

constexpr MenuPage Page = {"                                 武 力 和 必 杀", Entries,
                           "                           请选择："};

}  // namespace

void WarPowerMenu() { RunMenu(Page, WarPowerKeys); }

}  // namespace Adjustor
