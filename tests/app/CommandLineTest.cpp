// Reading the command line: the operand, help, version, "--" and misuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/CommandTable.h"
#include "cli/Messages.h"

namespace {

using Adjustor::Request;

struct Case {
  std::vector<std::string> Arguments;
  Request What;
  const char* GameArgument;  // nullptr: none
  const char* Problem;       // a part of the problem line, for Misuse
};

TEST(CommandLine, ReadsEachForm) {
  const Case cases[] = {
      {{}, Request::Run, nullptr, nullptr},
      {{"/games/tervas"}, Request::Run, "/games/tervas", nullptr},
      {{"game/Main.exe"}, Request::Run, "game/Main.exe", nullptr},
      {{"-"}, Request::Run, "-", nullptr},
      {{"--", "-game"}, Request::Run, "-game", nullptr},
      {{"--", "--help"}, Request::Run, "--help", nullptr},
      {{"-h"}, Request::Help, nullptr, nullptr},
      {{"--help"}, Request::Help, nullptr, nullptr},
      {{"dir", "--help"}, Request::Help, nullptr, nullptr},
      {{"-V"}, Request::Version, nullptr, nullptr},
      {{"--version"}, Request::Version, nullptr, nullptr},
      {{"-V", "-h"}, Request::Help, nullptr, nullptr},
      {{"-x"}, Request::Misuse, nullptr, "unknown option '-x'"},
      {{"--helpme"}, Request::Misuse, nullptr, "unknown option '--helpme'"},
      {{"-hV"}, Request::Misuse, nullptr, "unknown option '-hV'"},
      {{"-\x1b]2;X\a\x1b[31m"}, Request::Misuse, nullptr, "unknown option '-?]2;X??[31m'"},
      {{"a", "b"}, Request::Misuse, nullptr, "only one"},
      {{"a", "--", "b"}, Request::Misuse, nullptr, "only one"},
      {{""}, Request::Misuse, nullptr, "empty"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& argument : c.Arguments) shown += " '" + argument + "'";
    const Adjustor::CommandLine line = Adjustor::ParseCommandLine(c.Arguments);
    EXPECT_EQ(line.What, c.What) << shown;
    if (c.GameArgument == nullptr) {
      EXPECT_FALSE(line.GameArgument.has_value()) << shown;
    } else {
      EXPECT_EQ(line.GameArgument.value_or("(none)"), c.GameArgument) << shown;
    }
    if (c.Problem != nullptr) {
      EXPECT_EQ(line.Problem.rfind("tervas-adjustor: ", 0), 0u) << line.Problem;
      EXPECT_NE(line.Problem.find(c.Problem), std::string::npos) << line.Problem;
    }
  }
}

// "/?", "/help" and "/h" are help only where the platform takes slash
// options; elsewhere, and after "--", they are the operand. There an unknown
// slash word is a wrong command line, while a path stays a path.
TEST(CommandLine, SlashOptionsOnlyWhenAsked) {
  struct SlashCase {
    std::vector<std::string> Arguments;
    bool SlashHelp;
    Request What;
    const char* GameArgument;
  };
  const SlashCase cases[] = {
      {{"/?"}, true, Request::Help, nullptr},
      {{"dir", "/?"}, true, Request::Help, nullptr},
      {{"/?", "-V"}, true, Request::Help, nullptr},
      {{"--", "/?"}, true, Request::Run, "/?"},
      {{"/?"}, false, Request::Run, "/?"},
      {{"/h"}, false, Request::Run, "/h"},
      {{"/h"}, true, Request::Help, nullptr},
      {{"/HELP"}, true, Request::Help, nullptr},
      {{"/help", "C:\\games"}, true, Request::Help, nullptr},
      {{"/v"}, true, Request::Version, nullptr},
      {{"/x"}, true, Request::Misuse, nullptr},
      {{"/dryrun"}, true, Request::Misuse, nullptr},
      {{"/?x"}, true, Request::Misuse, nullptr},
      {{"/export:rules.txt"}, true, Request::Misuse, nullptr},
      {{"/show=x"}, true, Request::Misuse, nullptr},
      {{"--", "/x"}, true, Request::Run, "/x"},
      {{"C:\\games\\tervas"}, true, Request::Run, "C:\\games\\tervas"},
      {{"/games/tervas"}, true, Request::Run, "/games/tervas"},
      {{"\\\\server\\game"}, true, Request::Run, "\\\\server\\game"},
      {{"/"}, true, Request::Run, "/"},
  };
  for (const SlashCase& c : cases) {
    const Adjustor::CommandLine line = Adjustor::ParseCommandLine(c.Arguments, c.SlashHelp);
    if (c.What == Request::Misuse) {
      EXPECT_NE(line.Problem.find("unknown option '" + c.Arguments.front() + "'"), std::string::npos) << line.Problem;
    }
    EXPECT_EQ(line.What, c.What) << c.Arguments.front() << " " << c.SlashHelp;
    EXPECT_EQ(line.GameArgument.value_or("(none)"), c.GameArgument ? c.GameArgument : "(none)");
  }
}

struct SettingsCase {
  std::vector<std::string> Arguments;
  bool SlashOptions;
  Request What;
  const char* SettingsFile;  // nullptr: none
  const char* GameArgument;  // nullptr: none
  bool DryRun;
  const char* Problem;  // a part of the problem line, for Misuse
};

TEST(CommandLine, ReadsTheSettingsActions) {
  const SettingsCase cases[] = {
      {{"--show"}, false, Request::Show, nullptr, nullptr, false, nullptr},
      {{"--show", "game"}, false, Request::Show, nullptr, "game", false, nullptr},
      {{"game", "--show"}, false, Request::Show, nullptr, "game", false, nullptr},
      {{"--export", "rules.txt"}, false, Request::Export, "rules.txt", nullptr, false, nullptr},
      {{"--export", "-", "game"}, false, Request::Export, "-", "game", false, nullptr},
      // The file is whatever follows, also when it looks like an option.
      {{"--import", "--show"}, false, Request::Import, "--show", nullptr, false, nullptr},
      {{"--import", "r.txt", "game", "--dry-run"}, false, Request::Import, "r.txt", "game", true, nullptr},
      {{"--dry-run", "--import", "r.txt"}, false, Request::Import, "r.txt", nullptr, true, nullptr},
      {{"--restore"}, false, Request::Restore, nullptr, nullptr, false, nullptr},
      {{"--restore", "--dry-run", "--", "-game"}, false, Request::Restore, nullptr, "-game", true, nullptr},
      // Slash forms only where options may take them (Windows); elsewhere a
      // path.
      {{"/show"}, true, Request::Show, nullptr, nullptr, false, nullptr},
      {{"/SHOW", "C:\\games"}, true, Request::Show, nullptr, "C:\\games", false, nullptr},
      {{"/Import", "r.txt", "/dry-run"}, true, Request::Import, "r.txt", nullptr, true, nullptr},
      {{"/export", "-"}, true, Request::Export, "-", nullptr, false, nullptr},
      {{"/restore"}, true, Request::Restore, nullptr, nullptr, false, nullptr},
      {{"/show"}, false, Request::Run, nullptr, "/show", false, nullptr},
      {{"/help"}, false, Request::Run, nullptr, "/help", false, nullptr},
      {{"--show", "-h"}, false, Request::Help, nullptr, nullptr, false, nullptr},
      {{"--export"}, false, Request::Misuse, nullptr, nullptr, false, "--export needs a FILE"},
      {{"--import", ""}, false, Request::Misuse, nullptr, nullptr, false, "--import needs a FILE"},
      {{"--import", "a", "--import", "b"}, false, Request::Misuse, nullptr, nullptr, false, "one file only"},
      {{"--show", "--restore"}, false, Request::Misuse, nullptr, nullptr, false,
       "--show and --restore cannot be given together"},
      {{"-V", "--show"}, false, Request::Misuse, nullptr, nullptr, false, "cannot be given together"},
      {{"--dry-run"}, false, Request::Misuse, nullptr, nullptr, false, "--dry-run goes with --import or --restore"},
      {{"--show", "--dry-run"}, false, Request::Misuse, nullptr, nullptr, false, "--dry-run goes with"},
      {{"--show", "a", "b"}, false, Request::Misuse, nullptr, nullptr, false, "only one"},
      // On Windows a slash option where FILE belongs is a FILE left out.
      {{"/export", "/dry-run"}, true, Request::Misuse, nullptr, nullptr, false, "/export needs a FILE"},
      {{"/import", "/show"}, true, Request::Misuse, nullptr, nullptr, false, "/import needs a FILE"},
      {{"/export", "/?"}, true, Request::Misuse, nullptr, nullptr, false, "/export needs a FILE"},
      // Where options take a slash, the problem names them so, whatever
      // form was typed.
      {{"--import", "a", "/import", "b"}, true, Request::Misuse, nullptr, nullptr, false, "/import takes one file only"},
      {{"/show", "--restore"}, true, Request::Misuse, nullptr, nullptr, false,
       "/show and /restore cannot be given together"},
      {{"--dry-run"}, true, Request::Misuse, nullptr, nullptr, false, "/dry-run goes with /import or /restore"},
      {{"/export", "\\rules.txt"}, true, Request::Export, "\\rules.txt", nullptr, false, nullptr},
  };
  for (const SettingsCase& c : cases) {
    std::string shown;
    for (const auto& argument : c.Arguments) shown += " '" + argument + "'";
    const Adjustor::CommandLine line = Adjustor::ParseCommandLine(c.Arguments, c.SlashOptions);
    EXPECT_EQ(line.What, c.What) << shown;
    EXPECT_EQ(line.SettingsFile, c.SettingsFile ? c.SettingsFile : "") << shown;
    EXPECT_EQ(line.GameArgument.value_or("(none)"), c.GameArgument ? c.GameArgument : "(none)") << shown;
    if (line.What != Request::Misuse) {
      EXPECT_EQ(line.DryRun, c.DryRun) << shown;
    }
    if (c.Problem != nullptr) {
      EXPECT_NE(line.Problem.find(c.Problem), std::string::npos) << line.Problem;
    }
  }
}

// The usage comes from the command table: every option, with its one
// example; the files, the lock, the search order and the exit codes are told
// once, in the manual page (README.txt on Windows), to which it points.
TEST(CommandLine, UsageListsEveryOptionOfTheTableWithAnExample) {
  const std::string usage = Adjustor::UsageText(false);
  for (const char* part : {"Usage: tervas-adjustor [GAME-DIR | PATH-TO-Main.exe]", "-h, --help", "-V, --version",
                           "--show [GAME]", "--export FILE [GAME]", "--import FILE [GAME] [--dry-run]",
                           "--restore [GAME]", "tervas-adjustor --import rules.txt --dry-run",
                           "tervas-adjustor --show ~/games/tervaskolmirand", "man tervas-adjustor"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  for (const Adjustor::CommandEntry& entry : Adjustor::CommandEntries()) {
    EXPECT_NE(usage.find("  tervas-adjustor " + std::string(entry.Example).substr(0, entry.Example.find('@'))),
              std::string::npos)
        << entry.Long;
  }
  // Said once, in the manual page: not here.
  for (const char* absent : {"Exit status", ".lock", "XDG_RUNTIME_DIR"}) {
    EXPECT_EQ(usage.find(absent), std::string::npos) << absent;
  }
}

// The Windows help speaks of Windows: slash options, a Windows folder, no
// terminal encodings or POSIX paths, Chinese before English, README.txt.
TEST(CommandLine, TheWindowsUsageIsWrittenForWindows) {
  const std::string usage = Adjustor::UsageText(true);
  for (const char* part : {"tervas-adjustor.exe /show [GAME]", "tervas-adjustor.exe /import FILE [GAME] [/dry-run]",
                           "tervas-adjustor.exe /show C:\\游戏\\Tervaskolmirand", "/h, /help", "README.txt"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  for (const char* absent : {"~/", "UTF-8 or GBK", "XDG_RUNTIME_DIR", "terminal", "--", "man "}) {
    EXPECT_EQ(usage.find(absent), std::string::npos) << absent;
  }
  EXPECT_LT(usage.find("选项"), usage.find("Options"));
  EXPECT_LT(usage.find("显示本说明后退出"), usage.find("show this text and exit"));
}

// Both fit a console of 80 columns (a Chinese character takes two, as its two
// GBK bytes).
TEST(CommandLine, UsageFitsEightyColumns) {
  for (const bool chinese : {false, true}) {
    Adjustor::UseChineseMessages(chinese);
    for (const bool windows : {false, true}) {
      const std::string usage = Adjustor::UsageText(windows);
      std::size_t start = 0;
      for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
      }
    }
  }
  Adjustor::UseChineseMessages(false);
}

// For a Chinese player the POSIX usage is Chinese, from its heading to its
// pointer to the manual page; the Windows one is the same in any language:
// Chinese, then English.
TEST(CommandLine, TheUsageFollowsThePlayersLanguage) {
  Adjustor::UseChineseMessages(true);
  const std::string chinese = Adjustor::UsageText(false);
  const std::string windowsInChinese = Adjustor::UsageText(true);
  Adjustor::UseChineseMessages(false);
  for (const char* part : {"用法：tervas-adjustor [GAME-DIR | PATH-TO-Main.exe]", "选项：", "  -h, --help       显示本说明后退出",
                           "  --               选项到此为止", "按键：", "见手册页，man tervas-adjustor。"}) {
    EXPECT_NE(chinese.find(part), std::string::npos) << part;
  }
  for (const char* absent : {"Usage", "Options", "show this text", "Keys:", "see the manual page"}) {
    EXPECT_EQ(chinese.find(absent), std::string::npos) << absent;
  }
  EXPECT_EQ(windowsInChinese, Adjustor::UsageText(true));
  EXPECT_LT(windowsInChinese.find("用法 Usage: "), windowsInChinese.find("选项 Options:"));
}

// Every wrong command line is told in the player's language.
TEST(CommandLine, EveryMisuseIsToldInThePlayersLanguage) {
  struct Case {
    std::vector<std::string> Arguments;
    const char* English;
    const char* Chinese;
  };
  const Case cases[] = {
      {{"a", "b"}, "only one game directory or game file can be given", "只能指定一个游戏文件夹或游戏文件"},
      {{""}, "an empty game directory names nothing", "游戏文件夹的名字是空的，它不指向任何地方"},
      {{"--show", "--restore"}, "--show and --restore cannot be given together", "--show 和 --restore 不能同时使用"},
      {{"--import", "a", "--import", "b"}, "--import takes one file only", "--import 只能带一个文件"},
      {{"--export"}, "--export needs a FILE (\"-\" for standard output or input)",
       "--export 后面要给出文件 FILE（“-”表示标准输出或标准输入）"},
      {{"--dry-run"}, "--dry-run goes with --import or --restore", "--dry-run 只能与 --import 或 --restore 一起使用"},
  };
  for (const bool chinese : {false, true}) {
    Adjustor::UseChineseMessages(chinese);
    for (const Case& c : cases) {
      EXPECT_EQ(Adjustor::ParseCommandLine(c.Arguments).Problem,
                std::string("tervas-adjustor: ") + (chinese ? c.Chinese : c.English));
    }
  }
  Adjustor::UseChineseMessages(false);
}

// An unknown option is told in the player's language (the table of
// messages), the word quoted as it was typed; under Wine too, where the
// Windows build runs this file.
TEST(CommandLine, AnUnknownOptionIsToldInThePlayersLanguage) {
  for (const bool chinese : {false, true}) {
    Adjustor::UseChineseMessages(chinese);
    for (const bool slashOptions : {false, true}) {
      const std::string problem = Adjustor::ParseCommandLine({"-x"}, slashOptions).Problem;
      EXPECT_EQ(problem, chinese ? "tervas-adjustor: 未知的选项“-x”" : "tervas-adjustor: unknown option '-x'");
    }
  }
  Adjustor::UseChineseMessages(false);
  EXPECT_EQ(Adjustor::ParseCommandLine({"/x"}, true).Problem, "tervas-adjustor: unknown option '/x'");
}

TEST(CommandLine, VersionLineNamesTheProgram) {
  EXPECT_EQ(Adjustor::VersionLine("1.02 (Build 111116)"), "tervas-adjustor 1.02 (Build 111116)\n");
}

}  // namespace
