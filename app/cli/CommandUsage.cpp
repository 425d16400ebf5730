// The usage text, made from the command table: the forms, the options each
// with its one example, and a pointer to where the files, the lock, the
// search order and the exit codes are told (the manual page on POSIX,
// README.txt on Windows), so that they are stated once.
#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "cli/CommandTable.h"

namespace Adjustor {

namespace {

// The column where an option's help begins.
constexpr std::size_t HelpColumn = 19;

// How a platform writes the command: its name, its options, a game folder.
struct Dialect {
  bool Windows;
  std::string_view Command;
  std::string_view ExampleGame;
};

constexpr Dialect Posix{false, "tervas-adjustor", "~/games/tervaskolmirand"};
constexpr Dialect Windows{true, "tervas-adjustor.exe", "C:\\游戏\\Tervaskolmirand"};

// Text written with the POSIX forms ("--show", "-h") in the dialect's: on
// Windows a slash for the dashes.
std::string InDialect(std::string_view text, const Dialect& dialect) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool optionStart = text[i] == '-' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '(' || text[i - 1] == '[') &&
                             i + 1 < text.size() && text[i + 1] != ' ';
    if (!dialect.Windows || !optionStart) {
      out += text[i];
      continue;
    }
    out += '/';
    if (text[i + 1] == '-') ++i;
  }
  std::size_t at;
  while ((at = out.find("@GAME@")) != std::string::npos) out.replace(at, 6, dialect.ExampleGame);
  return out;
}

std::string FormOf(const CommandEntry& entry, const Dialect& dialect) {
  std::string form = entry.Short.empty() ? std::string(entry.Long) : std::string(entry.Short) + ", " + std::string(entry.Long);
  if (!entry.Operand.empty()) {
    form += ' ';
    form += entry.Operand;
  }
  return InDialect(form, dialect);
}

// Lines of text, each indented to the help column; the first after first.
std::string Indented(std::string_view text, std::string first) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string lead = out.empty() ? first : std::string();
    if (lead.size() >= HelpColumn) {
      out += lead + "\n";
      lead.clear();
    }
    lead.resize(HelpColumn, ' ');
    out += lead + std::string(text.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return out;
}

std::string Synopsis(const Dialect& dialect, std::string_view first) {
  const std::string indent(first.size(), ' ');
  std::string out = std::string(first) + std::string(dialect.Command) + " [GAME-DIR | PATH-TO-Main.exe]\n";
  for (const CommandEntry& entry : CommandEntries()) {
    if (entry.Flag != nullptr) continue;
    std::string form = entry.Short.empty() ? std::string(entry.Long) : std::string(entry.Short) + " | " + std::string(entry.Long);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on
    // " " + std::string in a 32-bit release build.
    for (const std::string_view part : {entry.Operand, entry.Synopsis}) {
      if (part.empty()) continue;
      form += ' ';
      form += part;
    }
    // "/?" asks every Windows console program for its help.
    // Appended piece by piece, as above.
    if (dialect.Windows && !entry.SlashAlias.empty()) {
      std::string aliased(entry.SlashAlias);
      aliased += " | ";
      aliased += InDialect(form, dialect);
      form = aliased;
    }
    out += indent + std::string(dialect.Command) + " " + InDialect(form, dialect) + "\n";
  }
  return out;
}

std::string Options(const Dialect& dialect) {
  std::string out;
  for (const CommandEntry& entry : CommandEntries()) {
    const std::string form = "  " + FormOf(entry, dialect) + " ";
    if (dialect.Windows) {
      out += Indented(InDialect(entry.HelpChinese, dialect), form);
      out += Indented(InDialect(entry.Help, dialect), "");
    } else {
      out += Indented(entry.Help, form);
    }
    out += Indented("  " + std::string(dialect.Command) + " " + InDialect(entry.Example, dialect), "");
  }
  return out;
}

std::string PosixUsage() {
  return Synopsis(Posix, "Usage: ") +
         "\n"
         "Changes rules of the DOS game Tervaskolmirand inside its Main.exe, in\n"
         "Chinese menus on the terminal (80 x 24 at least, UTF-8 or GBK).\n"
         "GAME-DIR (GAME below) names the directory that holds Main.exe, PATH-TO-Main.exe\n"
         "the game file itself; without them the program looks for Main.exe by itself.\n"
         "\n"
         "Options:\n" +
         Options(Posix) +
         "  --               end of options: a path beginning with '-' may follow\n"
         "\n"
         "Keys: the digits pick menu entries, S saves, D restores the defaults, H shows\n"
         "hints, 0, Backspace or Esc go back or leave. Questions take Y, N or Esc;\n"
         "numbers are typed and ended with Enter.\n"
         "\n"
         "Where Main.exe is looked for, the files (the backup, the .ini, the lock) and\n"
         "the exit status: see the manual page, man tervas-adjustor.\n";
}

std::string WindowsUsage() {
  return Synopsis(Windows, "用法 Usage: ") +
         "\n"
         "修改 DOS 游戏 Tervaskolmirand 的执行文件 Main.exe 中的游戏规则，使用中文菜单。\n"
         "GAME-DIR（下文的 GAME）是 Main.exe 所在的文件夹，PATH-TO-Main.exe 是游戏\n"
         "文件本身；都不指定时，本程序自己查找 Main.exe。\n"
         "Changes rules of the DOS game Tervaskolmirand inside its Main.exe, in\n"
         "Chinese menus. GAME-DIR (GAME below) names the folder that holds Main.exe,\n"
         "PATH-TO-Main.exe the game file itself; without them the program looks for\n"
         "Main.exe by itself.\n"
         "\n"
         "选项 Options:\n" +
         Options(Windows) +
         "\n"
         "按键：数字键选择菜单项，S 保存，D 恢复默认值，H 显示提示，0、退格键或 Esc\n"
         "返回或退出。提问时按 Y、N 或 Esc；数值输入后按回车。\n"
         "Keys: the digits pick menu entries, S saves, D restores the defaults, H shows\n"
         "hints, 0, Backspace or Esc go back or leave. Questions take Y, N or Esc;\n"
         "numbers are typed and ended with Enter.\n"
         "\n"
         "本程序在哪里查找 Main.exe、备份和 .ini 文件、各退出代码：见 README.txt。\n"
         "Where Main.exe is looked for, the backup, the .ini file and the exit codes:\n"
         "see README.txt.\n";
}

}  // namespace

std::string UsageText(bool forWindows) { return forWindows ? WindowsUsage() : PosixUsage(); }

}  // namespace Adjustor
