// Reading the command line: the operand, help, version, "--" and misuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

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

// "/?" is help only where the platform takes it so; elsewhere, and after
// "--", it is the operand.
TEST(CommandLine, SlashQuestionIsHelpOnlyWhenAsked) {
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
      {{"/h"}, true, Request::Run, "/h"},
  };
  for (const SlashCase& c : cases) {
    const Adjustor::CommandLine line = Adjustor::ParseCommandLine(c.Arguments, c.SlashHelp);
    EXPECT_EQ(line.What, c.What) << c.Arguments.front() << " " << c.SlashHelp;
    EXPECT_EQ(line.GameArgument.value_or("(none)"), c.GameArgument ? c.GameArgument : "(none)");
  }
}

TEST(CommandLine, UsageNamesTheArgumentTheOptionsAndTheExitCodes) {
  const std::string usage = Adjustor::UsageText();
  for (const char* part : {"Usage: tervas-adjustor [GAME-DIR | PATH-TO-Main.exe]", "-h, --help", "-V, --version",
                           "Main.exe.bak", ".ini", ".lock", "Exit status:", "  0  ", "  1  ", "  2  "}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  // Fits a terminal of 80 columns.
  std::size_t start = 0;
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
  }
}

TEST(CommandLine, VersionLineNamesTheProgram) {
  EXPECT_EQ(Adjustor::VersionLine("1.02 (Build 111116)"), "tervas-adjustor 1.02 (Build 111116)\n");
}

}  // namespace
