// The command table and the handlers of the options that are no settings
// action: help and version. The full-screen run for no option at all is the
// program entry's own (it sits above every part of the command line).
#include "cli/CommandTable.h"

#include "Program.h"
#include "cli/CommandLineActions.h"
#include "cli/CommandTableCheck.h"
#include "platform/PlainText.h"
#include "platform/Process.h"
#include "xUnit.h"

namespace Adjustor {

namespace {

// Help and version on standard output; a failed write is an error, told
// before the wait. Kept on screen like an error report, in a console opened
// just for the program.
int Answer(const std::string& text) {
  PrintText(text);
  const int code = CheckStandardOutput(ExitOrderly);
  KeepErrorReportVisible();
  return code;
}

int ShowHelp(const CommandLine&) { return Answer(UsageText(SlashOptions)); }

int ShowVersion(const CommandLine&) { return Answer(VersionLine(xUnit::GetProductVersion(OwnExecutablePath()))); }

// A wrong command line: the problem and the usage on standard error, the
// terminal untouched.
int ShowMisuse(const CommandLine& line) {
  PrintError(line.Problem + "\n");
  WriteText(StandardStream::Error, UsageText(SlashOptions));
  KeepErrorReportVisible();
  return ExitFailure;
}

constexpr CommandEntry Entries[] = {
    {"-h", "--help", "", ShowHelp, nullptr, {}, true, "/?", "",
     "show this text and exit",
     "显示本说明后退出",
     "--help"},
    {"-V", "--version", "", ShowVersion, nullptr, {}, false, "", "",
     "show the version and exit",
     "显示版本后退出",
     "--version"},
    {"", "--show", "", ShowSettings, nullptr, {}, false, "", "[GAME]",
     "print every setting as the menus show it, whether the\n"
     "correction is in force, not in force or partly applied, and\n"
     "the game's fingerprint (equal fingerprints: the same rules);\n"
     "writes nothing, runs beside an open adjustor",
     "按菜单的样子列出每项设置，修正是已生效、未生效还是部分生效，\n"
     "以及游戏的指纹（指纹相同即规则相同）；\n"
     "不写入任何文件；本程序的菜单开着时也可使用",
     "--show @GAME@"},
    {"", "--export", "FILE", ExportSettings, nullptr, {}, false, "", "[GAME]",
     "write the settings and the correction to FILE (UTF-8,\n"
     "\"name = value\" lines, # comments); FILE \"-\" is standard\n"
     "output; never the game file, its backup, or a file this\n"
     "program did not write",
     "把设置和修正写入文本文件 FILE（UTF-8，每行“名称 = 值”）；\n"
     "FILE 为“-”时写到标准输出；不会写到游戏文件、它的备份，\n"
     "或不是本程序写的文件",
     "--export rules.txt"},
    {"", "--import", "FILE", ImportSettings, nullptr, {}, false, "", "[GAME] [--dry-run]",
     "set what FILE names and save, as the menu's save does;\n"
     "every line is checked first, and a wrong line or clashing\n"
     "receivers write nothing; prints each change; an unedited\n"
     "export is checked against its fingerprint afterwards (exit\n"
     "status 3: the games still differ); refused while the menus\n"
     "are open",
     "按 FILE 中的设置修改游戏并保存，与菜单中的保存相同；\n"
     "先检查每一行，若有错误行或接收者冲突，则不写入任何内容；\n"
     "列出每项改动；未经修改的导出文件导入后按指纹核对\n"
     "（退出码 3：两个游戏仍有不同）；菜单开着时不执行",
     "--import rules.txt --dry-run"},
    {"", "--restore", "", RestoreFromBackup, nullptr, {}, false, "", "[GAME] [--dry-run]",
     "put back, from Main.exe.bak, every byte the adjustor can\n"
     "change (settings and correction): undoes every change",
     "从备份 Main.exe.bak 恢复本程序能改的每个字节\n"
     "（各项设置和修正），撤销所有改动",
     "--restore"},
    {"", "--dry-run", "", nullptr, &CommandLine::DryRun, {"--import", "--restore"}, false, "", "",
     "with --import or --restore: print the changes, write\n"
     "nothing; fails where the real run would (read-only, locked)",
     "与 --import 或 --restore 同用：只列出改动，不写入文件；\n"
     "实际运行会失败的情况（只读、被锁定）也同样失败",
     "--restore --dry-run"},
};

// The sanitizer build's compiler does not take the comparison of a handler's
// address as a constant; every other build checks the same table.
#ifndef __SANITIZE_ADDRESS__
static_assert(CommandTableIsSound<Entries>());
#endif

}  // namespace

std::span<const CommandEntry> CommandEntries() { return Entries; }

const CommandEntry* CommandNamed(std::string_view longForm) {
  for (const CommandEntry& entry : Entries) {
    if (entry.Long == longForm) return &entry;
  }
  return nullptr;
}

int RunCommandLine(const CommandLine& line, CommandHandler runScreens) {
  if (!line.Problem.empty()) return ShowMisuse(line);
  if (line.Command == nullptr) return runScreens(line);
  return CheckStandardOutput(line.Command->Handler(line));
}

}  // namespace Adjustor
