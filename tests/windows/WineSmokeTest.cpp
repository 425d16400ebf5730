// The Windows program end to end: the cross-built tervas-adjustor.exe, copied
// into a directory of its own with a synthetic Main.exe, run under Wine on a
// pseudo-terminal, where Wine gives it a real console drawn on the terminal.
//
// The program sets the console's code page to 936 for its run and writes all
// its text with the console calls, so Wine draws the Chinese texts readably
// (as UTF-8 on the terminal). The checks are on texts, colours, the cursor,
// the title, the game file's bytes and times, and exit codes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameFileMaker.h"
#include "TempDir.h"
#include "Terminal.h"
#include "xData.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* Title = "Tervaskolmirand Adjustor";
constexpr const char* Version = "1.02 (Build 111116)";
constexpr const char* RightsNotice = "**     本工具免费使用，不附带任何担保；修改游戏文件之前，请先做好备份。      **";
constexpr int Yellow = 14;
constexpr int Red = 12;
// Starting Wine takes a while, more so on a busy machine.
constexpr auto Start = 60s;

class WineSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.Path();
    program_ = root_ + "/tervas-adjustor.exe";
    game_ = root_ + "/Main.exe";
    fs::copy_file(ADJUSTOR_WINDOWS_EXE, program_);
  }

  TestTerminal::Options Options() const {
    TestTerminal::Options options;
    options.Argv = {ADJUSTOR_WINE, program_};
    options.WorkingDirectory = root_;
    options.Environment = {{"WINEPREFIX", ADJUSTOR_WINEPREFIX},
                           {"WINEDEBUG", "-all"},
                           {"WINELOADER", ADJUSTOR_WINE},
                           {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
    return options;
  }

  static void ExpectExitCode(TestTerminal::Session& screen, int code) {
    const auto status = screen.WaitExit(Start);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status)) << screen.Dump();
    EXPECT_EQ(WEXITSTATUS(*status), code);
  }

  // The banner's ASCII parts: frame, title and the version text from the
  // program's own version resource.
  static void ExpectBanner(TestTerminal::Session& screen) {
    const std::string stars(79, '*');
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.RowText(6) == stars; }, "the whole banner", Start));
    EXPECT_EQ(screen.RowText(0), stars);
    EXPECT_EQ(screen.RowText(1), "**" + std::string(75, ' ') + "**");
    EXPECT_EQ(screen.RowText(2), "**" + std::string(18, ' ') + "Parameter Adjustor for Tervaskolmirand" +
                                     std::string(19, ' ') + "**");
    EXPECT_EQ(screen.RowText(3), "**" + std::string(28, ' ') + Version + std::string(28, ' ') + "**");
    EXPECT_EQ(screen.RowText(5), RightsNotice);
    EXPECT_EQ(screen.Foreground(20, 2), Yellow);
  }

  // The main menu waits for its key right after its choice prompt, with the
  // answer row below blank.
  static void WaitMainMenu(TestTerminal::Session& screen) {
    ASSERT_TRUE(screen.WaitUntil(
        [&screen] { return screen.Cursor() == std::make_pair(33, 20) && screen.RowText(22).empty(); },
        "the main menu waiting for a key", Start));
    EXPECT_EQ(screen.RowText(8), std::string(33, ' ') + "主 功 能 菜 单");
    EXPECT_EQ(screen.Foreground(33, 8), Red);
    EXPECT_EQ(screen.RowText(9), std::string(22, ' ') + std::string(36, '='));
    EXPECT_EQ(screen.RowText(10).find(std::string(25, ' ') + "[1].君主可任命自己为军师"), 0u);
    EXPECT_EQ(screen.RowText(20), std::string(25, ' ') + "请选择：");
    EXPECT_NE(screen.RowText(19).find("[S]."), std::string::npos);
    EXPECT_NE(screen.RowText(19).find("[0]."), std::string::npos);
  }

  static void SendAndWait(TestTerminal::Session& screen, const std::string& keys, int row, const std::string& text) {
    screen.Send(keys);
    ASSERT_TRUE(screen.WaitForText(row, text));
  }

  // A main-menu command whose question (row 22) is answered Y: key is the
  // command's key in lower case, tag its echo ("[1]").
  static void AnswerYes(TestTerminal::Session& screen, const std::string& key, const std::string& tag) {
    ASSERT_NO_FATAL_FAILURE(SendAndWait(screen, key, 20, tag));
    ASSERT_TRUE(screen.WaitForText(22, "(Y="));
    screen.Send("y");
  }

  // What a program sent to the terminal without its control sequences (CSI,
  // OSC) and without CR and LF.
  static std::string PlainText(const std::string& output) {
    std::string text;
    for (std::size_t i = 0; i < output.size(); ++i) {
      const char c = output[i];
      if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
        i += 2;
        while (i < output.size() && !(output[i] >= 0x40 && output[i] <= 0x7E)) ++i;
      } else if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == ']') {
        while (i < output.size() && output[i] != '\a' && !(output[i] == '\x1b' && i + 1 < output.size() &&
                                                          output[i + 1] == '\\')) {
          ++i;
        }
        if (i < output.size() && output[i] == '\x1b') ++i;
      } else if (c == '\x1b') {
        ++i;
      } else if (c != '\r' && c != '\n') {
        text += c;
      }
    }
    return text;
  }

  std::uint8_t GameByte(int position) const {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(GameFileMaker::ReadWholeFile(game_, bytes));
    const std::uint32_t offset = GameFileMaker::ReleasePatchPoints.at(static_cast<std::size_t>(position - 1)).Offset;
    return offset < bytes.size() ? bytes[offset] : 0;
  }

  TestSupport::TempDir dir_;
  std::string root_, program_, game_;
};

TEST_F(WineSmoke, ASwitchAnsweredAndSavedThenTheExit) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  // A last-write time with an odd second and a fraction: the save puts it
  // back through the MS-DOS form, on the even second before it.
  const timespec times[2] = {{1'557'051'011, 0}, {1'557'051'011, 700'000'000}};
  ASSERT_EQ(utimensat(AT_FDCWD, game_.c_str(), times, 0), 0);
  std::vector<std::uint8_t> expected;
  ASSERT_TRUE(GameFileMaker::ReadWholeFile(game_, expected));

  TestTerminal::Session screen(Options());
  ASSERT_NO_FATAL_FAILURE(ExpectBanner(screen));
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
  EXPECT_EQ(screen.Title(), Title);
  const std::string switchBefore = screen.RowText(10);

  // [1], answered Y: position 1 becomes 0 in memory and its line changes.
  ASSERT_NO_FATAL_FAILURE(AnswerYes(screen, "1", "[1]"));
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
  EXPECT_NE(screen.RowText(10), switchBefore);
  EXPECT_EQ(GameByte(xData::RulerMayBeStrategist), 16) << "nothing is written before the save";

  // [S], answered Y: saved, the yellow success message waits for Enter.
  ASSERT_NO_FATAL_FAILURE(AnswerYes(screen, "s", "[S]"));
  ASSERT_TRUE(screen.WaitForText(22, "..."));
  EXPECT_EQ(screen.Foreground(30, 22), Yellow);

  struct stat st {};
  ASSERT_EQ(stat(game_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'557'051'010);
  EXPECT_EQ(st.st_mtim.tv_nsec, 0);
  std::vector<std::uint8_t> saved;
  ASSERT_TRUE(GameFileMaker::ReadWholeFile(game_, saved));
  expected[GameFileMaker::ReleasePatchPoints[xData::RulerMayBeStrategist - 1].Offset] = 0;
  EXPECT_TRUE(saved == expected) << "exactly the one byte changed, the size kept";

  screen.Send("\r");
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
  ASSERT_NO_FATAL_FAILURE(AnswerYes(screen, "0", "[0]"));
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 0));
}

TEST_F(WineSmoke, ASecondCopyEndsAtOnceWithoutWriting) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  TestTerminal::Session first(Options());
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(first));

  // One line on standard error, nothing of the program's screen.
  TestTerminal::Session second(Options());
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(second, 0));
  EXPECT_EQ(second.RowText(0), "another copy is already running") << second.Dump();
  for (int row = 1; row < 25; ++row) EXPECT_EQ(second.RowText(row), "") << second.Dump();

  ASSERT_NO_FATAL_FAILURE(AnswerYes(first, "0", "[0]"));
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(first, 0));
}

// Standard input that is no console: keys and typed lines come from the
// file's bytes. [4] takes the typed 50, [S] saves it, [0] leaves.
TEST_F(WineSmoke, ScriptedInputFromAFile) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  const std::string keys = root_ + "/keys.txt";
  std::ofstream(keys, std::ios::binary) << "450\nsy\r0y";
  TestTerminal::Options options = Options();
  options.StandardInput = keys;
  TestTerminal::Session screen(options);
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 0));
  EXPECT_EQ(GameByte(xData::FormationChance), 50);
  EXPECT_EQ(screen.RowText(3).find(Version), 30u) << screen.Dump();
}

// Standard input that has ended before the first key: the run ends on the
// error with exit code 1, the report written after the console was given back.
// (Wine's console on a terminal does not show the switch back to the user's
// screen buffer, so the banner is not looked for afterwards.)
TEST_F(WineSmoke, EndedInputEndsTheRunWithAnError) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  TestTerminal::Options options = Options();
  options.StandardInputClosedPipe = true;
  TestTerminal::Session screen(options);
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 1));
  // Wine's console on a terminal paints only the cells of the user's screen
  // that changed, so where the report wraps its parts land between the menu's
  // rows; the text it sent to the terminal, without control sequences and
  // line ends, holds the report whole.
  EXPECT_NE(PlainText(screen.Output()).find("tervas-adjustor: the screen cannot be written or the keyboard read any more; the run ends"),
            std::string::npos)
      << screen.Dump();
  EXPECT_NE(screen.Output().find("Parameter Adjustor for Tervaskolmirand"), std::string::npos)
      << "the banner was shown during the run";
}

TEST_F(WineSmoke, NoGameFileEndsOnAKeyAfterTheFailureScreen) {
  TestTerminal::Session screen(Options());
  ASSERT_NO_FATAL_FAILURE(ExpectBanner(screen));
  // The framed message follows the banner at once, from row 7.
  ASSERT_TRUE(screen.WaitForText(7, std::string(79, '-')));
  EXPECT_TRUE(screen.WaitForScreenText("未发现Tervaskolmirand的执行文件")) << screen.Dump();
  ASSERT_TRUE(screen.WaitUntil(
      [&screen] { return screen.RowText(screen.Cursor().second).find("请按回车键退出...") != std::string::npos; },
      "the prompt to press Enter"));
  screen.Send("x");
  screen.Send("\r");
  // The console was opened for this run alone: the note of where the
  // program looked stays until a key is pressed.
  ASSERT_TRUE(screen.WaitForScreenText("tervas-adjustor: no Main.exe found; looked in", Start)) << screen.Dump();
  ASSERT_TRUE(screen.WaitForScreenText("请按任意键关闭本窗口。Press any key to close this window.")) << screen.Dump();
  screen.Send("x");
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 2));
}

// A game directory whose names hold Chinese characters, the last one ending in
// 淺, whose trail byte in GBK is a backslash: the program below it finds
// Main.exe in its parent directory, although Wine's ANSI code page here is not
// 936, and saves into it.
TEST_F(WineSmoke, AChineseGameDirectoryIsFoundAndWritten) {
  const std::string game = root_ + "/三國志淺";
  const std::string below = game + "/工具淺";
  fs::create_directories(below);
  fs::rename(program_, below + "/tervas-adjustor.exe");
  program_ = below + "/tervas-adjustor.exe";
  game_ = game + "/Main.exe";
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));

  TestTerminal::Session screen(Options());
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
  ASSERT_NO_FATAL_FAILURE(AnswerYes(screen, "1", "[1]"));
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
  ASSERT_NO_FATAL_FAILURE(AnswerYes(screen, "s", "[S]"));
  ASSERT_TRUE(screen.WaitForText(22, "保存到文件成功"));
  EXPECT_EQ(GameByte(xData::RulerMayBeStrategist), 0);
  screen.Send("\r");
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
  ASSERT_NO_FATAL_FAILURE(AnswerYes(screen, "0", "[0]"));
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 0));
}

// An error that nothing catches (here: the program's .ini is a directory)
// in a console made for this run alone, as a double-click makes one: the
// report waits for a key before the window would close.
TEST_F(WineSmoke, AnUncaughtErrorInAConsoleOfItsOwnWaitsForAKey) {
  fs::create_directory(root_ + "/tervas-adjustor.ini");
  TestTerminal::Session screen(Options());
  ASSERT_TRUE(screen.WaitForScreenText("it is a folder", Start)) << screen.Dump();
  ASSERT_TRUE(screen.WaitForScreenText("Press any key to close this window.")) << screen.Dump();
  screen.Send("x");
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 1));
}

// Three runs one after the other in one console, as a user starts them from
// one console window: the first ends on an error (its input, an empty file,
// has ended; its report goes to a file, as Wine's console on a terminal does
// not show the user's screen again while the console lives on), the second
// on the confirmed exit. Each gives the console's title back, and no run
// takes its own console window for another copy, so the second and the third
// show their menus. (Were the first run's input the console, a third exit
// would be needed and the console would not end.)
TEST_F(WineSmoke, RunsAgainInTheSameConsoleAfterAnErrorAndAfterTheExit) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  std::ofstream(root_ + "/empty.txt", std::ios::binary).close();
  TestTerminal::Options options = Options();
  options.Argv = {ADJUSTOR_WINE, "cmd", "/c",
                  "tervas-adjustor.exe <empty.txt 2>report.txt & tervas-adjustor.exe & tervas-adjustor.exe"};
  TestTerminal::Session screen(options);
  for (int run = 2; run <= 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_NO_FATAL_FAILURE(ExpectBanner(screen));
    ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
    EXPECT_EQ(screen.Title(), Title);
    ASSERT_NO_FATAL_FAILURE(AnswerYes(screen, "0", "[0]"));
    // The second run has ended when the third has cleared the screen for its
    // banner and menu.
    if (run == 2) {
      ASSERT_TRUE(screen.WaitUntil([&screen] { return screen.RowText(20).empty(); }, "the second run's end", Start));
    }
  }
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 0));
  EXPECT_NE(screen.Title(), Title) << "the console's title is given back";
  std::ifstream report(root_ + "/report.txt", std::ios::binary);
  const std::string reported((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
  EXPECT_NE(reported.find("the keyboard read any more"), std::string::npos) << reported;
}

// A game directory with Chinese characters (淺 ends in the byte of a
// backslash in GBK) and a blank, named on the command line. Wine's ANSI code
// page here is no Chinese one, so the name reaches the program whole only as
// wide characters.
TEST_F(WineSmoke, AChineseGameDirectoryOnTheCommandLine) {
  const std::string name = "游戏 淺許";
  fs::create_directory(root_ + "/" + name);
  game_ = root_ + "/" + name + "/Main.exe";
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  TestTerminal::Options options = Options();
  options.Argv.push_back(name);
  TestTerminal::Session screen(options);
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
  ASSERT_NO_FATAL_FAILURE(AnswerYes(screen, "1", "[1]"));
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
  ASSERT_NO_FATAL_FAILURE(AnswerYes(screen, "s", "[S]"));
  ASSERT_TRUE(screen.WaitForText(22, "保存到文件成功"));
  EXPECT_EQ(GameByte(xData::RulerMayBeStrategist), 0);
  screen.Send("\r");
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
  ASSERT_NO_FATAL_FAILURE(AnswerYes(screen, "0", "[0]"));
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 0));
}

// Answers on the standard streams in a console opened just for the program
// (started by double-click, or by dropping folders onto it) wait for a key
// before the window would close: "/?" as the help of every Windows program,
// and a wrong command line, its Chinese argument shown as typed.
TEST_F(WineSmoke, HelpAndMisuseWaitForAKeyInAConsoleOfTheirOwn) {
  struct Case {
    std::string Argument, Shown;
    int Code;
  };
  const Case cases[] = {
      {"/?", "tervas-adjustor.exe /? | /h | /help", 0},
      {"/h", "用法 Usage: tervas-adjustor.exe [GAME-DIR | PATH-TO-Main.exe]", 0},
      {"/HELP", "显示本说明后退出", 0},
      {"-淺許", "tervas-adjustor: unknown option '-淺許'", 2},
      {"/x", "tervas-adjustor: unknown option '/x'", 2},
      {"/export:规则.txt", "tervas-adjustor: unknown option '/export:规则.txt'", 2},
      // Options are named as Windows writes them.
      {"/dry-run", "tervas-adjustor: /dry-run goes with /import or /restore", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Argument);
    TestTerminal::Options options = Options();
    options.Argv.push_back(c.Argument);
    TestTerminal::Session screen(options);
    ASSERT_TRUE(screen.WaitForScreenText("请按任意键关闭本窗口。Press any key to close this window.", Start))
        << screen.Dump();
    // The help is longer than the window: read from what was sent.
    EXPECT_NE(PlainText(screen.Output()).find(c.Shown), std::string::npos) << screen.Dump();
    screen.Send("x");
    ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, c.Code));
  }
}

// A redirected standard output that fails (a full device) is an error: one
// line says so, with the reason, and the run ends with 1; where the game file
// was changed, the line says that the change was made.
TEST_F(WineSmoke, AStandardOutputThatCannotBeWrittenIsAnError) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  std::ofstream(root_ + "/rules.txt", std::ios::binary) << "vardoc_hidden_power = 99\r\n";
  struct Case {
    std::vector<std::string> Arguments;
    std::string Shown;
    int VardocAfter;
  };
  const Case cases[] = {
      {{"/show"}, "tervas-adjustor: cannot write to standard output (no space left on the device, or a file-size limit)",
       16},
      {{"/import", "rules.txt"}, "\\Main.exe was made, but its report could not be written to standard output (no space",
       99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments.front());
    TestTerminal::Options options = Options();
    options.Argv.insert(options.Argv.end(), c.Arguments.begin(), c.Arguments.end());
    options.StandardOutput = "/dev/full";
    TestTerminal::Session screen(options);
    ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 1));
    EXPECT_NE(PlainText(screen.Output()).find(c.Shown), std::string::npos) << screen.Dump();
    EXPECT_EQ(GameByte(xData::VardocWarPower), c.VardocAfter);
  }
}

// Standard output that is the game file or its backup is refused before a
// byte is printed: opened by cmd (">>" under any case of the name) or by a
// POSIX shell, whose redirection Wine hands over without a volume number.
TEST_F(WineSmoke, OutputIntoTheGameOrItsBackupIsRefused) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_ + ".bak"));
  std::vector<std::uint8_t> game, backup;
  ASSERT_TRUE(GameFileMaker::ReadWholeFile(game_, game));
  ASSERT_TRUE(GameFileMaker::ReadWholeFile(game_ + ".bak", backup));
  const std::vector<std::vector<std::string>> runs = {
      {"/bin/sh", "-c", "exec \"$0\" \"$1\" /show >>Main.exe", ADJUSTOR_WINE, program_},
      {"/bin/sh", "-c", "exec \"$0\" \"$1\" /export - 1<>Main.exe.bak", ADJUSTOR_WINE, program_},
      {ADJUSTOR_WINE, "cmd", "/c", "tervas-adjustor.exe /show >>MAIN.EXE"},
  };
  for (const auto& argv : runs) {
    SCOPED_TRACE(argv[2]);
    TestTerminal::Options options = Options();
    options.Argv = argv;
    TestTerminal::Session screen(options);
    ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 2));
    EXPECT_NE(PlainText(screen.Output()).find("will not write to standard output"), std::string::npos)
        << screen.Dump();
    std::vector<std::uint8_t> gameAfter, backupAfter;
    ASSERT_TRUE(GameFileMaker::ReadWholeFile(game_, gameAfter));
    ASSERT_TRUE(GameFileMaker::ReadWholeFile(game_ + ".bak", backupAfter));
    EXPECT_TRUE(gameAfter == game);
    EXPECT_TRUE(backupAfter == backup);
  }
}

// The error report names a path with Chinese characters; it is written after
// the console's own code page is back, and still reads in Chinese.
TEST_F(WineSmoke, AnErrorReportShowsChinesePathsReadably) {
  const std::string below = root_ + "/游戏目录";
  fs::create_directory(below);
  fs::rename(program_, below + "/tervas-adjustor.exe");
  program_ = below + "/tervas-adjustor.exe";
  fs::create_directory(below + "/tervas-adjustor.ini");
  TestTerminal::Session screen(Options());
  ASSERT_TRUE(screen.WaitForScreenText("Press any key to close this window.", Start)) << screen.Dump();
  EXPECT_NE(PlainText(screen.Output()).find("\\游戏目录\\tervas-adjustor.ini: it is a folder"), std::string::npos)
      << screen.Dump();
  screen.Send("x");
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 1));
}

// The Wine processes that run an .exe of this test's directory: their
// command line names it.
std::vector<pid_t> ProcessesRunning(const std::string& program) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::string(entry->d_name) + "/cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (line.find(program) != std::string::npos && line.find("cmd") == std::string::npos) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A copy ended from outside (Task Manager, a crash: here kill -9) cannot give
// its console's title back; the next copy in that console takes the title
// over and shows its menus.
TEST_F(WineSmoke, AKilledCopysConsoleDoesNotBlockTheNext) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  TestTerminal::Options options = Options();
  options.Argv = {ADJUSTOR_WINE, "cmd", "/c", "tervas-adjustor.exe & tervas-adjustor.exe"};
  TestTerminal::Session screen(options);
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
  EXPECT_EQ(screen.Title(), Title);
  std::vector<pid_t> first = ProcessesRunning("tervas-adjustor.exe");
  // Only this test's copy: its directory is in no other command line, so
  // the one process of this name whose working directory is ours.
  std::erase_if(first, [&](pid_t pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error) != fs::path(root_);
  });
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(kill(first.front(), SIGKILL), 0);
  // The second copy: its banner and menu come again on a cleared screen.
  const auto banners = [&] {
    const std::string output = screen.Output();
    std::size_t count = 0;
    for (std::size_t at = 0; (at = output.find("Parameter Adjustor", at)) != std::string::npos; ++at) ++count;
    return count;
  };
  ASSERT_TRUE(screen.WaitUntil([&] { return banners() >= 2; }, "the second copy's banner", Start)) << screen.Dump();
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
  EXPECT_EQ(screen.Title(), Title);
  EXPECT_EQ(PlainText(screen.Output()).find("another copy"), std::string::npos) << screen.Dump();
  // (Wine's console does not always pass keys on after a process on it was
  // killed; the session's end stops this copy.)
}

// Output redirected to a file or a pipe: in the console's code page where it
// holds every Chinese character (936 here, as "| more" reads it), else
// UTF-8; the first line names the game file read. (A file and a pipe are the
// same to the program, a handle that is no console; Wine has no "more" to
// read a pipe as a player's console would.)
TEST_F(WineSmoke, RedirectedShowFollowsTheConsolesCodePage) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  struct Case {
    const char* CodePage;
    std::string Menu;  // "主功能菜单" in the bytes expected
  };
  const Case cases[] = {
      {"936", "\xD6\xF7\xB9\xA6\xC4\xDC\xB2\xCB\xB5\xA5"},
      {"65001", "主功能菜单"},
      {"437", "主功能菜单"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CodePage);
    TestTerminal::Options options = Options();
    const std::string out = std::string("show") + c.CodePage + ".txt";
    options.Argv = {ADJUSTOR_WINE, "cmd", "/c",
                    std::string("chcp ") + c.CodePage + " >nul & tervas-adjustor.exe /show > " + out};
    TestTerminal::Session screen(options);
    ASSERT_TRUE(screen.WaitExit(Start).has_value());
    const std::string text = FileText(root_ + "/" + out);
    EXPECT_EQ(text.find("game file: Z:"), 0u) << text;
    EXPECT_NE(text.find("\r\n" + c.Menu + "\r\n"), std::string::npos) << text;
  }
}

// "/export -" writes the very bytes "/export FILE" puts in the file: the
// byte-order mark and CR LF line ends, into a file as into a pipe.
TEST_F(WineSmoke, ExportToStandardOutputIsTheFilesBytes) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  TestTerminal::Options options = Options();
  options.Argv = {ADJUSTOR_WINE, "cmd", "/c",
                  "tervas-adjustor.exe /export - > piped.txt 2>err.txt & tervas-adjustor.exe /export file.txt"};
  TestTerminal::Session screen(options);
  ASSERT_TRUE(screen.WaitExit(Start).has_value());
  const std::string file = FileText(root_ + "/file.txt");
  ASSERT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(file.find("\r\n"), std::string::npos);
  EXPECT_EQ(FileText(root_ + "/piped.txt"), file);
  EXPECT_EQ(FileText(root_ + "/err.txt").find("game file: Z:"), 0u);
}

// A Chinese player (Wine's display language Chinese, from a zh_CN.UTF-8
// locale made for the test) reads each wrong command line and failure of the
// Windows program in Chinese.
TEST_F(WineSmoke, AChinesePlayerReadsChinese) {
  const std::string locales = root_ + "/locales";
  fs::create_directory(locales);
  if (std::system(("localedef -i zh_CN -f UTF-8 " + locales + "/zh_CN.UTF-8 >/dev/null 2>&1").c_str()) != 0 ||
      !fs::exists(locales + "/zh_CN.UTF-8")) {
    GTEST_SKIP() << "no zh_CN.UTF-8 locale can be made here (localedef)";
  }
  fs::create_directory(root_ + "/ini");
  struct Case {
    std::vector<std::string> Arguments;
    const char* Chinese;
    const char* English;
    bool Misuse;  // a wrong command line: it waits for a key (the options' failures do not)
  };
  const Case cases[] = {
      {{"a", "b"}, "只能指定一个游戏文件夹或游戏文件", "only one game", true},
      {{"/x"}, "未知的选项“/x”", "unknown option", true},
      {{"/dry-run"}, "/dry-run 只能与 /import 或 /restore 一起使用", "goes with", true},
      {{"/export"}, "/export 后面要给出文件 FILE", "needs a FILE", true},
      {{"/show"}, "没有找到 Main.exe；查找过：", "no Main.exe found", false},
      {{"/show", "nowhere"}, "处没有游戏文件", "no game file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments.front());
    TestTerminal::Options options = Options();
    options.Argv.insert(options.Argv.end(), c.Arguments.begin(), c.Arguments.end());
    options.Environment.push_back({"LOCPATH", locales});
    options.Environment.push_back({"LC_ALL", "zh_CN.UTF-8"});
    TestTerminal::Session screen(options);
    if (c.Misuse) {
      ASSERT_TRUE(screen.WaitForScreenText("请按任意键关闭本窗口。", Start)) << screen.Dump();
      screen.Send("x");
    }
    ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 2));
    // Lines may wrap on the screen: read from what was sent.
    const std::string text = PlainText(screen.Output());
    EXPECT_NE(text.find(c.Chinese), std::string::npos) << screen.Dump();
    EXPECT_EQ(text.find(c.English), std::string::npos) << screen.Dump();
  }
}

// The settings options in a console: the text is the program's GBK, and the
// console shows it readably whatever its code page.
TEST_F(WineSmoke, ShowPrintsTheSettingsInChineseAndLeavesTheFileAlone) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  std::vector<std::uint8_t> before;
  ASSERT_TRUE(GameFileMaker::ReadWholeFile(game_, before));
  TestTerminal::Options options = Options();
  options.Argv.push_back("/show");
  TestTerminal::Session screen(options);
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 0));
  for (const char* line : {"主功能菜单", "[1].君主可任命自己为军师(否)", "[4].战场上学习阵型的几率(20%)",
                           "[9].修正(有援军/智力与政治对调)(未修正)", "武力和必杀", "[8].必杀不可破的武将(02)"}) {
    EXPECT_TRUE(screen.WaitForScreenText(line)) << screen.Dump();
  }
  std::vector<std::uint8_t> after;
  ASSERT_TRUE(GameFileMaker::ReadWholeFile(game_, after));
  EXPECT_TRUE(after == before);
}

TEST_F(WineSmoke, AnImportPrintsItsChangesAndSavesLikeTheMenu) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  std::ofstream(root_ + "/rules.txt", std::ios::binary)
      << "\xEF\xBB\xBF# 规则\r\nvardoc_hidden_power = 99\r\nruler_may_be_strategist = yes\r\n";
  TestTerminal::Options options = Options();
  options.Argv.insert(options.Argv.end(), {"/import", "rules.txt"});
  TestTerminal::Session screen(options);
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 0));
  EXPECT_TRUE(screen.WaitForScreenText("ruler_may_be_strategist: no -> yes")) << screen.Dump();
  EXPECT_TRUE(screen.WaitForScreenText("vardoc_hidden_power: 16 -> 99")) << screen.Dump();
  EXPECT_TRUE(screen.WaitForScreenText("saved to Z:")) << screen.Dump();
  EXPECT_EQ(GameByte(xData::RulerMayBeStrategist), 0);
  EXPECT_EQ(GameByte(xData::VardocWarPower), 99);
  EXPECT_TRUE(fs::exists(game_ + ".bak")) << "the first change made the backup";

  // A wrong line: reported with its line, nothing written.
  std::ofstream(root_ + "/wrong.txt", std::ios::binary) << "vardoc_hidden_power = 5\nvardoc_hidden_power = 6\n";
  TestTerminal::Options wrong = Options();
  wrong.Argv.insert(wrong.Argv.end(), {"--import", "wrong.txt"});
  TestTerminal::Session refused(wrong);
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(refused, 2));
  EXPECT_TRUE(refused.WaitForScreenText("wrong.txt:2: vardoc_hidden_power is set again")) << refused.Dump();
  EXPECT_EQ(GameByte(xData::VardocWarPower), 99);
}

// A settings file dropped onto the program after Notepad saved it again as
// "Unicode" (UTF-16 with its mark), under a Chinese name: it is known by its
// first line, its change is shown and written on Y, and the window waits for
// a key.
TEST_F(WineSmoke, ADroppedSettingsFileSavedAsUnicodeIsImportedOnYes) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  const std::string text = "# Tervaskolmirand Adjustor settings\r\nvardoc_hidden_power = 42\r\n";
  std::string utf16 = "\xFF\xFE";
  for (const char c : text) utf16 += std::string{c, '\0'};
  std::ofstream(root_ + "/规则.txt", std::ios::binary) << utf16;
  TestTerminal::Options options = Options();
  options.Argv.push_back("规则.txt");
  TestTerminal::Session screen(options);
  ASSERT_TRUE(screen.WaitForScreenText("vardoc_hidden_power: 16 -> 42", Start)) << screen.Dump();
  ASSERT_TRUE(screen.WaitForScreenText("(Y=yes")) << screen.Dump();
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForScreenText("请按任意键关闭本窗口。Press any key to close this window.", Start)) << screen.Dump();
  screen.Send("x");
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 0));
  EXPECT_EQ(GameByte(xData::VardocWarPower), 42);
}

// The console in code page 437, which has no Chinese: every line of the
// command-line options reaches it as wide characters, so the settings and a
// note naming a Chinese folder read in Chinese.
TEST_F(WineSmoke, UnderCodePage437TheCommandLinesLinesReadInChinese) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  TestTerminal::Options options = Options();
  options.Argv = {ADJUSTOR_WINE, "cmd", "/c", "chcp 437 >nul & tervas-adjustor.exe /show & tervas-adjustor.exe 没有的目录"};
  TestTerminal::Session screen(options);
  for (const char* line : {"[1].君主可任命自己为军师(否)", "[9].修正(有援军/智力与政治对调)(未修正)", "武力和必杀"}) {
    EXPECT_TRUE(screen.WaitForScreenText(line, Start)) << screen.Dump();
  }
  ASSERT_TRUE(screen.WaitForScreenText("请按回车键退出...", Start)) << screen.Dump();
  screen.Send("\r");
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 2));
  EXPECT_NE(PlainText(screen.Output()).find("tervas-adjustor: no game file at 没有的目录"), std::string::npos)
      << screen.Dump();
}

// A redirection gets UTF-8 whatever the console's code page (437 here), so no
// Chinese character becomes "?". The game is named as a quoted folder that
// ends in a backslash, and found by an .ini past a stray Main.exe beside the
// program: both runs show the same settings.
TEST_F(WineSmoke, ARedirectionGetsUtf8AndAQuotedFolderMayEndInABackslash) {
  const std::string folder = root_ + "/My Game";
  fs::create_directory(folder);
  game_ = folder + "/Main.exe";
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  std::ofstream(root_ + "/Main.exe", std::ios::binary) << std::string(1000, 'M');
  std::ofstream(root_ + "/tervas-adjustor.ini", std::ios::binary) << "My Game\r\n";
  std::ofstream(root_ + "/run.bat", std::ios::binary) << "@chcp 437 >nul\r\n"
                                                        "@tervas-adjustor.exe \"My Game\\\" /show >named.txt\r\n"
                                                        "@tervas-adjustor.exe /show >found.txt\r\n";
  TestTerminal::Options options = Options();
  options.Argv = {ADJUSTOR_WINE, "cmd", "/c", "run.bat"};
  TestTerminal::Session screen(options);
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 0));
  const auto read = [this](const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string named = read("named.txt"), found = read("found.txt");
  for (const char* line : {"主功能菜单\r\n", "[1].君主可任命自己为军师(否)\r\n", "[8].必杀不可破的武将(02)\r\n"}) {
    EXPECT_NE(named.find(line), std::string::npos) << line << "\n" << named;
  }
  EXPECT_EQ(named.find('?'), std::string::npos) << named;
  EXPECT_EQ(found, named);
}

}  // namespace
