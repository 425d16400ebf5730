// How the program is launched on POSIX: its command line and exit codes, the
// game file named on it or found in the working directory or under an
// upper-case name, the single-instance lock, and closed standard streams.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AdjustorSession.h"
#include "ScreenRows.h"

namespace AdjustorTest {
namespace {

namespace fs = std::filesystem;

const std::string NoFile =
    U8(u8"未发现Tervaskolmirand的执行文件，请把本程序拷贝到Tervaskolmirand的目录中，再运行。");
const std::string Saved = U8(u8"                         保存到文件成功，按回车键返回...");
const std::string Version = "tervas-adjustor 1.02 (Build 111116)";

// The exit code, or -1 when the program did not end by itself in time.
int ExitCode(TestTerminal::Session& screen) {
  const auto status = screen.WaitExit();
  if (!status || !WIFEXITED(*status)) return -1;
  return WEXITSTATUS(*status);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Launch : public AdjustorSession {
 protected:
  // Starts the program with arguments, from workingDirectory (default: the
  // program's own).
  TestTerminal::Session& StartWith(const std::vector<std::string>& arguments, const std::string& workingDirectory = {}) {
    TestTerminal::Options options = RunOptions(workingDirectory);
    options.Argv.insert(options.Argv.end(), arguments.begin(), arguments.end());
    return Start(options);
  }

  // Expects failure screen A and ends it: exit code 2.
  void ExpectNoGameFileScreen() {
    ASSERT_TRUE(Screen().WaitForScreenText(U8(u8"请按回车键退出...")));
    EXPECT_EQ(Screen().RowText(BelowBanner) + Screen().RowText(BelowBanner + 1), NoFile) << Screen().Dump();
    Screen().Send(Enter);
    EXPECT_EQ(ExitCode(Screen()), 2);
  }

  void WaitMainMenuOf() { ASSERT_TRUE(Screen().WaitForCursor(33, MainRows.Choice)) << Screen().Dump(); }

  void ExitFromMainMenu() {
    Screen().Send("0");
    ASSERT_TRUE(Screen().WaitForText(MainRows.Answer, U8(u8"(Y=是，N=否)")));
    Screen().Send("y");
    EXPECT_EQ(ExitCode(Screen()), 0);
  }
};

// --- The command line that answers without a run --------------------------

struct Answer {
  const char* Name;
  std::vector<std::string> Arguments;
  int Code;
  const char* OnStandardOutput;  // a part of it; "" for nothing at all
  const char* OnStandardError;   // a part of it; "" for nothing at all
};

class CommandLineAnswer : public Launch, public testing::WithParamInterface<Answer> {};

TEST_P(CommandLineAnswer, GoesToItsStreamWithItsCodeAndLeavesTheTerminalAlone) {
  const Answer& answer = GetParam();
  MakeGameFile();
  TestTerminal::Options options = RunOptions();
  options.Argv.insert(options.Argv.end(), answer.Arguments.begin(), answer.Arguments.end());
  options.StandardOutput = Root + "/stdout";
  auto& screen = Start(options);
  EXPECT_EQ(ExitCode(screen), answer.Code);
  const std::string out = ReadFile(Root + "/stdout");
  const std::string err = screen.Output();
  if (*answer.OnStandardOutput == '\0') {
    EXPECT_EQ(out, "");
  }
  EXPECT_NE(out.find(answer.OnStandardOutput), std::string::npos) << out;
  if (*answer.OnStandardError == '\0') {
    EXPECT_EQ(err, "");
  }
  EXPECT_NE(err.find(answer.OnStandardError), std::string::npos) << err;
  // Not a single control sequence: no alternate screen, no title, no modes.
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(HomeDirectory + "/.cache")) << "no run, no lock";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineAnswer,
    testing::Values(Answer{"ShortHelp", {"-h"}, 0, "Usage: tervas-adjustor [GAME-DIR | PATH-TO-Main.exe]", ""},
                    Answer{"LongHelp", {"--help"}, 0, "Exit status:", ""},
                    Answer{"ShortVersion", {"-V"}, 0, "tervas-adjustor 1.02 (Build 111116)\n", ""},
                    Answer{"LongVersion", {"--version"}, 0, "tervas-adjustor 1.02 (Build 111116)\n", ""},
                    Answer{"UnknownOption", {"-x"}, 2, "", "unknown option '-x'"},
                    Answer{"UnknownLongOption", {"--reset"}, 2, "", "Usage: tervas-adjustor"},
                    Answer{"SecondArgument", {"game", "other"}, 2, "", "only one game directory"}),
    [](const testing::TestParamInfo<Answer>& info) { return std::string(info.param.Name); });

TEST_F(Launch, TheVersionIsTheWholeLine) {
  TestTerminal::Options options = RunOptions();
  options.Argv.push_back("--version");
  options.StandardOutput = Root + "/stdout";
  auto& screen = Start(options);
  EXPECT_EQ(ExitCode(screen), 0);
  EXPECT_EQ(ReadFile(Root + "/stdout"), Version + "\n");
}

// --- The game file named on the command line --------------------------------

struct Named {
  const char* Name;
  const char* GameFile;   // relative to Root: where the good Main.exe lies
  const char* Argument;   // as given; relative ones are relative to Root
};

class NamedGame : public Launch, public testing::WithParamInterface<Named> {};

// A decoy beside the program (the wrong size) would give failure screen B if
// the search were made instead of taking the argument.
TEST_P(NamedGame, TakesThePlaceOfTheSearch) {
  const Named& named = GetParam();
  GameFileMaker::GameFileLayout decoy;
  decoy.Size = 1000;
  MakeGameFile(decoy);
  GameFile = Root + "/" + named.GameFile;
  fs::create_directories(fs::path(GameFile).parent_path());
  MakeGameFile();
  std::string argument = named.Argument;
  if (const auto at = argument.find("@ROOT@"); at != std::string::npos) argument.replace(at, 6, Root);
  StartWith({"--", argument}, Root);
  WaitMainMenuOf();
  ExpectRows(MainRows.Title, DefaultMainMenu());
  Screen().Send("1");
  ASSERT_TRUE(Screen().WaitForText(MainRows.Answer, U8(u8"(Y=是，N=否)")));
  Screen().Send("y");
  ASSERT_TRUE(Screen().WaitForText(MainRows.Line(1), U8(u8"(是)")));
  WaitMainMenuOf();
  Screen().Send("s");
  ASSERT_TRUE(Screen().WaitForText(MainRows.Answer, U8(u8"(Y=是，N=否)")));
  Screen().Send("y");
  ASSERT_TRUE(Screen().WaitForText(MainRows.Answer, Saved));
  Screen().Send(Enter);
  WaitMainMenuOf();
  EXPECT_EQ(PositionInFile(xData::RulerMayBeStrategist), 0) << "the named file was written";
  ExitFromMainMenu();
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, NamedGame,
    testing::Values(Named{"DirectoryBeginningWithADash", "-game/Main.exe", "-game"}),
    [](const testing::TestParamInfo<Named>& info) { return std::string(info.param.Name); });

TEST_F(Launch, ADirectoryWithoutTheGameFileGivesScreenAAndTwo) {
  MakeGameFile();
  fs::create_directory(Root + "/empty");
  StartWith({Root + "/empty"});
  ExpectNoGameFileScreen();
  EXPECT_NE(Screen().Output().find("tervas-adjustor: no Main.exe found; looked in " + Root + "/empty/; name the game"),
            std::string::npos)
      << Screen().Output();
}

TEST_F(Launch, AFileThatIsNotThereGivesScreenAAndSaysSo) {
  MakeGameFile();
  StartWith({Root + "/nowhere.exe"});
  ExpectNoGameFileScreen();
  EXPECT_NE(Screen().Output().find("tervas-adjustor: no game file at " + Root + "/nowhere.exe; name the game"),
            std::string::npos)
      << Screen().Output();
}

// --- Found under an upper-case name, and written there ----------------------

TEST_F(Launch, AnUpperCaseMainExeIsFoundAndWritten) {
  GameFile = GameDirectory + "/MAIN.EXE";
  ASSERT_TRUE(StartAtMainMenu());
  ExpectRows(MainRows.Title, DefaultMainMenu());
  ASSERT_TRUE(SendAndWait("1", MainRows.Answer, U8(u8"(Y=是，N=否)")));
  Screen().Send("y");
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SaveExpecting(Saved));
  EXPECT_EQ(PositionInFile(xData::RulerMayBeStrategist), 0);
  EXPECT_FALSE(fs::exists(GameDirectory + "/Main.exe"));
  ASSERT_TRUE(ExitProgram());
}

// --- The single-instance lock -----------------------------------------------

// The lock under the test's own home (this machine keeps no private
// /run/user/UID for the user, or the lock would lie there, for every copy).
class Lock : public Launch {
 protected:
  void SetUp() override {
    Launch::SetUp();
    Home = HomeDirectory;
    LockDirectory = Home + "/.cache/tervas-adjustor";
    LockFile = LockDirectory + "/Tervaskolmirand Adjustor.lock";
    MakeGameFile();
  }
  // A run with XDG_RUNTIME_DIR set to runtime, or without it when empty.
  TestTerminal::Options HomeOptions(const std::string& runtime = "") const {
    TestTerminal::Options options = RunOptions();
    options.Environment.push_back({"XDG_RUNTIME_DIR", runtime});
    return options;
  }
  // Starts without a usable lock: the run goes on and says so on stderr.
  void ExpectRunWithoutLock() {
    auto& screen = Start(HomeOptions());
    WaitMainMenuOf();
    EXPECT_NE(screen.Output().find("no single-instance lock"), std::string::npos) << screen.Output();
    ExitFromMainMenu();
  }
  std::string Home, LockDirectory, LockFile;
};

TEST_F(Lock, ItLiesInAPrivateDirectoryUnderHome) {
  auto& first = Start(HomeOptions());
  WaitMainMenuOf();
  struct stat status {};
  ASSERT_EQ(lstat(LockDirectory.c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(LockFile.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(first.Output().find("no single-instance lock"), std::string::npos);

  TestTerminal::Session second(HomeOptions());
  EXPECT_EQ(ExitCode(second), 0);
  EXPECT_EQ(second.Output(), "another copy is already running\r\n") << "one line on stderr, nothing on the screen";
  ExitFromMainMenu();
}

// A login session has XDG_RUNTIME_DIR, a "su" or a cron job may have none or
// another: the copies still meet at one lock.
TEST_F(Lock, TheRuntimeDirectoryOfTheSessionChangesNothing) {
  const std::string runtime = Root + "/run";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  Start(HomeOptions(runtime));
  WaitMainMenuOf();
  TestTerminal::Session second(HomeOptions());
  EXPECT_EQ(ExitCode(second), 0);
  EXPECT_EQ(second.Output(), "another copy is already running\r\n");
  EXPECT_FALSE(fs::exists(runtime + "/Tervaskolmirand Adjustor.lock"));
  EXPECT_TRUE(fs::exists(LockFile));
  ExitFromMainMenu();
}

TEST_F(Lock, ASymbolicLinkIsNeverFollowed) {
  fs::create_directories(LockDirectory);
  fs::permissions(LockDirectory, fs::perms::owner_all);
  fs::create_symlink(Root + "/planted", LockFile);
  ExpectRunWithoutLock();
  EXPECT_FALSE(fs::exists(Root + "/planted")) << "the link's target was created";
}

TEST_F(Lock, ALockThatIsNoRegularFileIsNotUsed) {
  fs::create_directories(LockDirectory);
  fs::permissions(LockDirectory, fs::perms::owner_all);
  ASSERT_EQ(mkfifo(LockFile.c_str(), 0600), 0);
  ExpectRunWithoutLock();
}

TEST_F(Lock, ALockFileOfAnotherUserIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  fs::create_directories(LockDirectory);
  fs::permissions(LockDirectory, fs::perms::owner_all);
  std::ofstream(LockFile).close();
  ASSERT_EQ(chown(LockFile.c_str(), 4242, 4242), 0);
  ExpectRunWithoutLock();
}

TEST_F(Lock, ALockDirectoryOthersCanWriteIsNotUsed) {
  fs::create_directories(LockDirectory);
  fs::permissions(LockDirectory, fs::perms::all);
  ExpectRunWithoutLock();
  EXPECT_FALSE(fs::exists(LockFile));
}

// --- Closed standard streams --------------------------------------------------

// The program started by a shell that closes one of its streams first.
TestTerminal::Options WithClosed(TestTerminal::Options options, const char* redirection) {
  options.Argv = {"/bin/sh", "-c", std::string("exec \"$0\" ") + redirection, options.Argv[0]};
  return options;
}

TEST_F(Launch, ClosedStandardInputIsAnEndedInput) {
  MakeGameFile();
  auto& screen = Start(WithClosed(RunOptions(), "<&-"));
  EXPECT_EQ(ExitCode(screen), 1);
  EXPECT_NE(screen.Output().find("standard input has ended"), std::string::npos) << screen.Output();
  EXPECT_FALSE(screen.AlternateScreen());
}

TEST_F(Launch, ClosedStandardOutputDiscardsTheScreenAndTheRunGoesOn) {
  MakeGameFile();
  auto& screen = Start(WithClosed(RunOptions(), ">&-"));
  screen.Send("1");
  screen.Send("y");
  screen.Send("s");
  screen.Send("y");
  screen.Send(Enter);
  screen.Send("0");
  screen.Send("y");
  EXPECT_EQ(ExitCode(screen), 0) << screen.Output();
  // Only the terminal's own echo of the keys typed ahead, no error report.
  EXPECT_EQ(screen.Output().find("error"), std::string::npos) << screen.Output();
  EXPECT_EQ(screen.Output().find('\x1b'), std::string::npos) << screen.Output();
  EXPECT_EQ(PositionInFile(xData::RulerMayBeStrategist), 0) << "the keys were read and the save done";
}

}  // namespace
}  // namespace AdjustorTest
