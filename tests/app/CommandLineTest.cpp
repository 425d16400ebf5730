// Reading the command line: the operand, help, version, "--" and misuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/CommandTable.h"
#include "cli/Messages.h"

namespace {

// What a command line asks for, by the long form of the row it matched:
// "run" for the full-screen run, "misuse" for a wrong command line.
std::string Asked(const Adjustor::CommandLine& line) {
  if (!line.Problem.empty()) return "misuse";
  return line.Command == nullptr ? "run" : std::string(line.Command->Long);
}

struct Case {
  std::vector<std::string> Arguments;
  const char* What;  // as Asked names it
  const char* GameArgument;  // nullptr: none
  const char* Problem;       // a part of the problem line, for Misuse
};

TEST(CommandLine, ReadsEachForm) {
  const Case cases[] = {
      {{}, "run", nullptr, nullptr},
      {{"/games/tervas"}, "run", "/games/tervas", nullptr},
      {{"game/Main.exe"}, "run", "game/Main.exe", nullptr},
      {{"-"}, "run", "-", nullptr},
      {{"--", "-game"}, "run", "-game", nullptr},
      {{"--", "--help"}, "run", "--help", nullptr},
      {{"-h"}, "--help", nullptr, nullptr},
      {{"--help"}, "--help", nullptr, nullptr},
      {{"dir", "--help"}, "--help", nullptr, nullptr},
      {{"-V"}, "--version", nullptr, nullptr},
      {{"--version"}, "--version", nullptr, nullptr},
      {{"-V", "-h"}, "--help", nullptr, nullptr},
      {{"-x"}, "misuse", nullptr, "unknown option '-x'"},
      {{"--helpme"}, "misuse", nullptr, "unknown option '--helpme'"},
      {{"-hV"}, "misuse", nullptr, "unknown option '-hV'"},
      {{"-\x1b]2;X\a\x1b[31m"}, "misuse", nullptr, "unknown option '-?]2;X??[31m'"},
      {{"a", "b"}, "misuse", nullptr, "only one"},
      {{"a", "--", "b"}, "misuse", nullptr, "only one"},
      {{""}, "misuse", nullptr, "empty"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& argument : c.Arguments) shown += " '" + argument + "'";
    const Adjustor::CommandLine line = Adjustor::ParseCommandLine(c.Arguments);
    EXPECT_EQ(Asked(line), c.What) << shown;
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
    const char* What;
    const char* GameArgument;
  };
  const SlashCase cases[] = {
      {{"/?"}, true, "--help", nullptr},
      {{"dir", "/?"}, true, "--help", nullptr},
      {{"/?", "-V"}, true, "--help", nullptr},
      {{"--", "/?"}, true, "run", "/?"},
      {{"/?"}, false, "run", "/?"},
      {{"/h"}, false, "run", "/h"},
      {{"/h"}, true, "--help", nullptr},
      {{"/HELP"}, true, "--help", nullptr},
      {{"/help", "C:\\games"}, true, "--help", nullptr},
      {{"/v"}, true, "--version", nullptr},
      {{"/x"}, true, "misuse", nullptr},
      {{"/dryrun"}, true, "misuse", nullptr},
      {{"/?x"}, true, "misuse", nullptr},
      {{"/export:rules.txt"}, true, "misuse", nullptr},
      {{"/show=x"}, true, "misuse", nullptr},
      {{"--", "/x"}, true, "run", "/x"},
      {{"C:\\games\\tervas"}, true, "run", "C:\\games\\tervas"},
      {{"/games/tervas"}, true, "run", "/games/tervas"},
      {{"\\\\server\\game"}, true, "run", "\\\\server\\game"},
      {{"/"}, true, "run", "/"},
  };
  for (const SlashCase& c : cases) {
    const Adjustor::CommandLine line = Adjustor::ParseCommandLine(c.Arguments, c.SlashHelp);
    if (std::string(c.What) == "misuse") {
      EXPECT_NE(line.Problem.find("unknown option '" + c.Arguments.front() + "'"), std::string::npos) << line.Problem;
    }
    EXPECT_EQ(Asked(line), c.What) << c.Arguments.front() << " " << c.SlashHelp;
    EXPECT_EQ(line.GameArgument.value_or("(none)"), c.GameArgument ? c.GameArgument : "(none)");
  }
}

struct SettingsCase {
  std::vector<std::string> Arguments;
  bool SlashOptions;
  const char* What;
  const char* SettingsFile;  // nullptr: none
  const char* GameArgument;  // nullptr: none
  bool DryRun;
  const char* Problem;  // a part of the problem line, for Misuse
};

TEST(CommandLine, ReadsTheSettingsActions) {
  const SettingsCase cases[] = {
      {{"--show"}, false, "--show", nullptr, nullptr, false, nullptr},
      {{"--show", "game"}, false, "--show", nullptr, "game", false, nullptr},
      {{"game", "--show"}, false, "--show", nullptr, "game", false, nullptr},
      {{"--export", "rules.txt"}, false, "--export", "rules.txt", nullptr, false, nullptr},
      {{"--export", "-", "game"}, false, "--export", "-", "game", false, nullptr},
      // The file is whatever follows, also when it looks like an option.
      {{"--import", "--show"}, false, "--import", "--show", nullptr, false, nullptr},
      {{"--import", "r.txt", "game", "--dry-run"}, false, "--import", "r.txt", "game", true, nullptr},
      {{"--dry-run", "--import", "r.txt"}, false, "--import", "r.txt", nullptr, true, nullptr},
      {{"--restore"}, false, "--restore", nullptr, nullptr, false, nullptr},
      {{"--restore", "--dry-run", "--", "-game"}, false, "--restore", nullptr, "-game", true, nullptr},
      // Slash forms only where options may take them (Windows); elsewhere a
      // path.
      {{"/show"}, true, "--show", nullptr, nullptr, false, nullptr},
      {{"/SHOW", "C:\\games"}, true, "--show", nullptr, "C:\\games", false, nullptr},
      {{"/Import", "r.txt", "/dry-run"}, true, "--import", "r.txt", nullptr, true, nullptr},
      {{"/export", "-"}, true, "--export", "-", nullptr, false, nullptr},
      {{"/restore"}, true, "--restore", nullptr, nullptr, false, nullptr},
      {{"/show"}, false, "run", nullptr, "/show", false, nullptr},
      {{"/help"}, false, "run", nullptr, "/help", false, nullptr},
      {{"--show", "-h"}, false, "--help", nullptr, nullptr, false, nullptr},
      {{"--export"}, false, "misuse", nullptr, nullptr, false, "--export needs a FILE"},
      {{"--import", ""}, false, "misuse", nullptr, nullptr, false, "--import needs a FILE"},
      {{"--import", "a", "--import", "b"}, false, "misuse", nullptr, nullptr, false, "one file only"},
      {{"--show", "--restore"}, false, "misuse", nullptr, nullptr, false,
       "--show and --restore cannot be given together"},
      {{"-V", "--show"}, false, "misuse", nullptr, nullptr, false, "cannot be given together"},
      {{"--dry-run"}, false, "misuse", nullptr, nullptr, false, "--dry-run goes with --import or --restore"},
      {{"--show", "--dry-run"}, false, "misuse", nullptr, nullptr, false, "--dry-run goes with"},
      {{"--show", "a", "b"}, false, "misuse", nullptr, nullptr, false, "only one"},
      // On Windows a slash option where FILE belongs is a FILE left out.
      {{"/export", "/dry-run"}, true, "misuse", nullptr, nullptr, false, "/export needs a FILE"},
      {{"/import", "/show"}, true, "misuse", nullptr, nullptr, false, "/import needs a FILE"},
      {{"/export", "/?"}, true, "misuse", nullptr, nullptr, false, "/export needs a FILE"},
      // Where options take a slash, the problem names them so, whatever
      // form was typed.
      {{"--import", "a", "/import", "b"}, true, "misuse", nullptr, nullptr, false, "/import takes one file only"},
      {{"/show", "--restore"}, true, "misuse", nullptr, nullptr, false,
       "/show and /restore cannot be given together"},
      {{"--dry-run"}, true, "misuse", nullptr, nullptr, false, "/dry-run goes with /import or /restore"},
      {{"/export", "\\rules.txt"}, true, "--export", "\\rules.txt", nullptr, false, nullptr},
  };
  for (const SettingsCase& c : cases) {
    std::string shown;
    for (const auto& argument : c.Arguments) shown += " '" + argument + "'";
    const Adjustor::CommandLine line = Adjustor::ParseCommandLine(c.Arguments, c.SlashOptions);
    EXPECT_EQ(Asked(line), c.What) << shown;
    EXPECT_EQ(line.SettingsFile, c.SettingsFile ? c.SettingsFile : "") << shown;
    EXPECT_EQ(line.GameArgument.value_or("(none)"), c.GameArgument ? c.GameArgument : "(none)") << shown;
    if (Asked(line) != "misuse") {
      EXPECT_EQ(line.DryRun, c.DryRun) << shown;
    }
    if (c.Problem != nullptr) {
      EXPECT_NE(line.Problem.find(c.Problem), std::string::npos) << line.Problem;
    }
  }
}

// Every form of every option leads to its own row: an action's to the row
// (whose handler the dispatch runs), a flag's to its member, beside each
// action it goes with. Slash forms in any letter case where options take a
// slash.
TEST(CommandLine, EachOptionLeadsToItsOwnRow) {
  for (const Adjustor::CommandEntry& entry : Adjustor::CommandEntries()) {
    for (const bool slashOptions : {false, true}) {
      std::vector<std::string> forms = {std::string(entry.Long)};
      if (!entry.Short.empty()) forms.emplace_back(entry.Short);
      if (slashOptions) {
        std::string upper = "/" + std::string(entry.Long.substr(2));
        for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        forms.push_back(upper);
        if (!entry.SlashAlias.empty()) forms.emplace_back(entry.SlashAlias);
      }
      for (const std::string& form : forms) {
        std::vector<std::string> arguments = {form};
        if (!entry.Operand.empty()) arguments.emplace_back("rules.txt");
        if (entry.Flag == nullptr) {
          const Adjustor::CommandLine line = Adjustor::ParseCommandLine(arguments, slashOptions);
          EXPECT_EQ(line.Command, &entry) << form << " " << line.Problem;
          continue;
        }
        for (const std::string_view companion : entry.GoesWith) {
          if (companion.empty()) continue;
          const Adjustor::CommandEntry* action = Adjustor::CommandNamed(companion);
          ASSERT_NE(action, nullptr) << companion;
          std::vector<std::string> withAction = {std::string(companion)};
          if (!action->Operand.empty()) withAction.emplace_back("rules.txt");
          withAction.push_back(form);
          const Adjustor::CommandLine line = Adjustor::ParseCommandLine(withAction, slashOptions);
          EXPECT_EQ(line.Command, action) << form << " " << line.Problem;
          EXPECT_TRUE(line.*(entry.Flag)) << form << " with " << companion;
        }
      }
    }
  }
}

// The usage shows each form and option with its example; the files, the
// lock, the search order and the exit codes are told once, in the manual page
// (README.txt on Windows), to which it points. That the page and the README
// list every option of the table is ManualPageTest's.
TEST(CommandLine, UsageShowsTheFormsWithExamplesAndPointsToTheManualPage) {
  const std::string usage = Adjustor::UsageText(false);
  for (const char* part : {"Usage: tervas-adjustor [GAME-DIR | PATH-TO-Main.exe]", "-h, --help", "-V, --version",
                           "--show [GAME]", "--export FILE [GAME]", "--import FILE [GAME] [--dry-run]",
                           "--restore [GAME]", "tervas-adjustor --import rules.txt --dry-run",
                           "tervas-adjustor --show ~/games/tervaskolmirand", "man tervas-adjustor"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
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
  for (const char* part : {"tervas-adjustor.exe /? | /h | /help", "tervas-adjustor.exe /show [GAME]",
                           "tervas-adjustor.exe /import FILE [GAME] [/dry-run]",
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
