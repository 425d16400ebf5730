// The main menu: six switches and a percentage, the way into the war-power
// menu and the tips page, the one-time correction, save, defaults and exit.
#include <array>
#include <cstdio>

#include "Adjustor.h"
#include "MenuCommands.h"
#include "MenuView.h"
#include "xData.h"

namespace Adjustor {

namespace {

// The first numbers of these entries are 1, 2, 3, 5, 6 to 8 and 9 to 11. Position 4 is left out;
// it is the one the percentage line reads through ValueAt(4).
constexpr std::array<SwitchByte, 1> Switch1 = {{{1, 0, 16}}};
constexpr std::array<SwitchByte, 1> Switch2 = {{{2, 0, 1}}};
constexpr std::array<SwitchByte, 1> Switch3 = {{{3, 1, 2}}};
constexpr std::array<SwitchByte, 1> Switch5 = {{{5, 0, 3}}};
constexpr std::array<SwitchByte, 3> Switch6 = {{{6, 223, 95}, {7, 0, 158}, {8, 0, 161}}};
constexpr std::array<SwitchByte, 3> Switch7 = {{{9, 233, 255}, {10, 6, 118}, {11, 1, 6}}};

// A value of 50 prints "(50%)", since "%%" writes a literal percent sign; 16 bytes hold any int in
// this form.
MenuValue PercentageValue() {
  char text[16];
  std::snprintf(text, sizeof text, "(%d%%)", ValueAt(4));
  return {text};
}

// The exit question warns in red while edits are unsaved; Y ends the run.
bool LeaveProgram() {
  const bool warn = ModifiedFlag;
  const Answer answer = AskYesNo("[0]",
                                 warn ? "                        确认不保存就退出吗？(Y=是，N=否)"
                                      : "                         确认要退出程序吗？(Y=是，N=否)",
                                 warn ? wConsole::Red : wConsole::Yellow);
  return answer != AnswerYes;
}

// Writes to the game file at once, apart from any save, and leaves ModifiedFlag unchanged, so
// unsaved table edits stay unsaved.
Outcome ApplyCorrectionNow() {
  if (xData::ApplyCorrection(GamePath)) return {"                         已完成相关修正，按回车键返回...", wConsole::Yellow};
  return {"                         存盘时出现异常，按回车键返回...", wConsole::Red};
}

// A receiver collision is refused before anything is written. ModifiedFlag is cleared only after a
// successful write, so a failed save keeps the red warning on exit.
Outcome SaveToFile() {
  if (ReceiversCollide(xData::CurrentTable)) {
    return {"                         隐藏武力的武将冲突，无法保存...", wConsole::Red};
  }
  if (!xData::SaveTable(GamePath, xData::CurrentTable)) {
    return {"                         保存到文件失败，按回车键返回...", wConsole::Red};
  }
  ModifiedFlag = false;
  return {"                         保存到文件成功，按回车键返回...", wConsole::Yellow};
}

// The defaults change only the table in memory, so the flag marks them as unsaved until S writes
// them.
Outcome RestoreDefaultValues() {
  ModifiedFlag = true;
  xData::RestoreDefaults();
  return {"                         已恢复到默认值，按回车键返回...", wConsole::Yellow};
}

// Only an explicit No gets the "given up" message here; any other answer is left to
// ConfirmCommand.
void RestoreDefaultsCommand() {
  if (ConfirmCommand("[D]", "                       确认都恢复到默认值吗？(Y=是，N=否)", RestoreDefaultValues) == AnswerNo) {
    ClearAnswerRow();
    ShowAnswer("                         已放弃恢复默认，按回车键返回...", wConsole::Red);
  }
}

// The five entries with empty text are keys with no line of their own (D, H, 0, Backspace, Esc);
// the S line names S, D and 0 for them. Every lambda returns true, so only LeaveProgram can end
// the menu.
constexpr std::array<MenuEntry, 15> Entries = {{
    {"                         [1].君主可任命自己为军师", [] { return SwitchValue(1); }, StreamColour, '1',
     [] {
       SwitchCommand("[1]", "                       君主可任命自己为军师？(Y=是，N=否)", Switch1);
       return true;
     }},
    {"                         [2].进行赏赐不会消耗指令", [] { return SwitchValue(2); }, StreamColour, '2',
     [] {
       SwitchCommand("[2]", "                       进行赏赐不会消耗指令？(Y=是，N=否)", Switch2);
       return true;
     }},
    {"                         [3].武将被俘后不会被剁掉", [] { return SwitchValue(3); }, StreamColour, '3',
     [] {
       SwitchCommand("[3]", "                       战败被俘后不会被剁掉？(Y=是，N=否)", Switch3);
       return true;
     }},
    {"                         [4].战场上学习阵型的几率", PercentageValue, StreamColour, '4',
     [] {
       // The typed number must fall between 5 and 95 and is stored at position 4, the one
       // PercentageValue shows.
       ByteCommand("[4]", "                         战胜后学习阵型的几率(5-95)：", 5, 95, 4);
       return true;
     }},
    {"                         [5].可重复任命同一个将军位", [] { return SwitchValue(5); }, StreamColour, '5',
     [] {
       SwitchCommand("[5]", "                       可重复任命同一将军位？(Y=是，N=否)", Switch5);
       return true;
     }},
    {"                         [6].在情报中显示隐居的武将", [] { return SwitchValue(6); }, StreamColour, '6',
     [] {
       SwitchCommand("[6]", "                       在情报中显示隐居武将？(Y=是，N=否)", Switch6);
       return true;
     }},
    {"                         [7].被灭国的电脑君主必投降", [] { return SwitchValue(9); }, StreamColour, '7',
     [] {
       // Key 7 shows SwitchValue(9), the first position of Switch7, because position 7 belongs to
       // Switch6.
       SwitchCommand("[7]", "                       被灭的电脑君主必投降？(Y=是，N=否)", Switch7);
       return true;
     }},
    {"                         [8].武将必杀和隐藏武力数据调整", nullptr, StreamColour, '8',
     [] {
       // When the war-power menu returns, this menu keeps running.
       WarPowerMenu();
       return true;
     }},
    {"                         [9].修正(有援军/智力与政治对调)", nullptr, StreamColour, '9',
     [] {
       ConfirmCommand("[9]", "                       修正会立即保存，确认？(Y=是，N=否)", ApplyCorrectionNow);
       return true;
     }},
    {"                         [S].保存 [D].默认 [0].退出程序", nullptr, wConsole::Green, 'S',
     [] {
       ConfirmCommand("[S]", "                       确认保存修改到文件吗？(Y=是，N=否)", SaveToFile);
       return true;
     }},
    {"", nullptr, StreamColour, 'D',
     [] {
       RestoreDefaultsCommand();
       return true;
     }},
    {"", nullptr, StreamColour, 'H',
     [] {
       ShowTipsPage();
       return true;
     }},
    {"", nullptr, StreamColour, '0', LeaveProgram},
    {"", nullptr, StreamColour, wConsole::KeyBackspace, LeaveProgram},
    {"", nullptr, StreamColour, wConsole::KeyEsc, LeaveProgram},
}};

// Holds the same 15 keys as the entries; a key missing here could not reach its entry.
const wConsole::KeySet MainMenuKeys = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
                                       'S', 'D', 'H', wConsole::KeyBackspace, wConsole::KeyEsc};

constexpr MenuPage Page = {"                                 主 功 能 菜 单", Entries,
                           "                         请选择："};

}  // namespace

// Runs until an entry returns false, which only the three LeaveProgram keys can do, and only when
// the answer is Y.
void MainMenu() { RunMenu(Page, MainMenuKeys); }

}  // namespace Adjustor
