// A Chinese player reads Chinese on every line: each wrong command line and
// each failure of the command line and the start-up, run under
// LANG=zh_CN.UTF-8 (LC_ALL and LC_MESSAGES unset), must write lines that
// each hold Chinese, or that are a command as it is typed (the usage's forms
// and examples). A line of English prose anywhere fails.
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "AdjustorSession.h"

namespace AdjustorTest {
namespace {

namespace fs = std::filesystem;

// Whether a line holds a character of the CJK blocks or full-width forms
// (UTF-8 lead bytes 0xE3 to 0xEF).
bool HoldsChinese(const std::string& line) {
  return std::any_of(line.begin(), line.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0xE3 && byte <= 0xEF;
  });
}

// Whether a line holds English prose: three words of small ASCII letters in
// a row (no command, name or path is written so).
bool HoldsEnglishProse(const std::string& line) {
  int words = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && line[end] >= 'a' && line[end] <= 'z') ++end;
    const bool word = end > i && (i == 0 || line[i - 1] == ' ') && (end == line.size() || line[end] == ' ');
    words = word ? words + 1 : 0;
    if (words == 3) return true;
    i = end == i ? i + 1 : end;
  }
  return false;
}

// The lines of text that are neither Chinese nor a command as typed, or
// that hold English prose beside Chinese.
std::vector<std::string> EnglishLines(const std::string& text) {
  std::vector<std::string> english;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const bool command = line.compare(first, 15, "tervas-adjustor") == 0;
    if ((HoldsChinese(line) || command) && !HoldsEnglishProse(line)) continue;
    english.push_back(line);
  }
  return english;
}

// What is left of a run's terminal output once the program's screen was
// given back: the lines written on standard error after it.
std::string AfterTheScreen(const std::string& output) {
  const std::size_t end = output.rfind("\x1b[?1049l");
  if (end == std::string::npos) return output;
  std::string after = output.substr(end);
  // The modes given back after it, up to the text.
  const std::size_t text = after.find("tervas-adjustor:");
  return text == std::string::npos ? after : after.substr(text);
}

struct ChineseCase {
  const char* Name;
  std::vector<std::string> Arguments;  // "@ROOT@" stands for the test's directory
  // Prepares the test's directory (after the game file was made); null: none.
  std::function<void(const std::string& root, const std::string& program)> Prepare;
  bool FailureScreen;          // the run ends on a failure screen: a key is pressed
  const char8_t* Expected;     // a part of what is written
};

class ChineseLines : public AdjustorSession, public testing::WithParamInterface<ChineseCase> {};

TEST_P(ChineseLines, EveryLineIsChinese) {
  const ChineseCase& c = GetParam();
  MakeGameFile();
  if (c.Prepare) c.Prepare(Root, Program);
  TestTerminal::Options options = RunOptions();
  for (std::string argument : c.Arguments) {
    if (const std::size_t at = argument.find("@ROOT@"); at != std::string::npos) argument.replace(at, 6, Root);
    options.Argv.push_back(argument);
  }
  // A run of the screens keeps the terminal; the options write to a file.
  if (!c.FailureScreen && !c.Arguments.empty()) options.StandardOutput = Root + "/stdout";
  options.Environment.push_back({"LANG", "zh_CN.UTF-8"});
  options.Environment.push_back({"LC_ALL", ""});
  options.Environment.push_back({"LC_MESSAGES", ""});
  TestTerminal::Session& screen = Start(options);
  if (c.FailureScreen) {
    ASSERT_TRUE(screen.WaitForScreenText(U8(u8"请按回车键退出..."))) << screen.Dump();
    screen.Send(Enter);
  }
  const auto status = screen.WaitExit();
  ASSERT_TRUE(status.has_value() && WIFEXITED(*status));
  EXPECT_NE(WEXITSTATUS(*status), 0);
  std::ifstream out(Root + "/stdout", std::ios::binary);
  const std::string written = AfterTheScreen(screen.Output()) +
                              std::string(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find(U8(c.Expected)), std::string::npos) << written;
  EXPECT_EQ(EnglishLines(written), std::vector<std::string>{}) << written;
}

void RemoveGame(const std::string& root, const std::string&) { fs::remove(root + "/game/Main.exe"); }

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ChineseLines,
    testing::Values(
        ChineseCase{"TwoGames", {"a", "b"}, nullptr, false, u8"只能指定一个游戏文件夹或游戏文件"},
        ChineseCase{"EmptyGame", {""}, nullptr, false, u8"游戏文件夹的名字是空的"},
        ChineseCase{"TwoActions", {"--show", "--export", "f"}, nullptr, false, u8"--show 和 --export 不能同时使用"},
        ChineseCase{"ExportWithoutFile", {"--export"}, nullptr, false, u8"--export 后面要给出文件 FILE"},
        ChineseCase{"ImportTwice", {"--import", "a", "--import", "b"}, nullptr, false, u8"--import 只能带一个文件"},
        ChineseCase{"DryRunAlone", {"--dry-run"}, nullptr, false, u8"--dry-run 只能与 --import 或 --restore 一起使用"},
        ChineseCase{"UnknownOption", {"--x"}, nullptr, false, u8"未知的选项“--x”"},
        ChineseCase{"NoGameThere", {"--show", "@ROOT@/nowhere"}, nullptr, false, u8"处没有游戏文件"},
        ChineseCase{"NoGameFound", {"--show"}, RemoveGame, false, u8"没有找到 Main.exe；查找过："},
        ChineseCase{"NoBackupToRestore", {"--restore"}, nullptr, false, u8"没有可用的备份"},
        ChineseCase{"NoSettingsFile", {"--import", "@ROOT@/none.txt"}, nullptr, false, u8"设置文件"},
        ChineseCase{"AnIniThatIsAFolder", {},
                    [](const std::string& root, const std::string& program) {
                      RemoveGame(root, program);  // else the .ini is never read
                      fs::create_directory(program + ".ini");
                    },
                    false, u8"无法读取"},
        ChineseCase{"NoGameScreen", {}, RemoveGame, true, u8"没有找到 Main.exe；查找过："},
        ChineseCase{"NoGameFileAtScreen", {"@ROOT@/nowhere.exe"}, nullptr, true, u8"处没有游戏文件"}),
    [](const testing::TestParamInfo<ChineseCase>& info) { return std::string(info.param.Name); });

// A second copy's one line, and the usage a wrong command line ends with,
// are Chinese too.
TEST_F(AdjustorSession, ASecondCopySaysSoInChinese) {
  ASSERT_TRUE(StartAtMainMenu());
  TestTerminal::Options options = RunOptions();
  options.Environment.push_back({"LANG", "zh_CN.UTF-8"});
  options.Environment.push_back({"LC_ALL", ""});
  TestTerminal::Session second(options);
  ASSERT_TRUE(second.WaitExit().has_value());
  EXPECT_EQ(second.Output(), U8(u8"本程序已经在运行，不能再运行第二个\r\n"));
  ASSERT_TRUE(ExitProgram());
}

}  // namespace
}  // namespace AdjustorTest
