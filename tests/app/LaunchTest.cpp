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
#include "FileText.h"
#include "ScreenRows.h"

namespace AdjustorTest {
namespace {

namespace fs = std::filesystem;

const std::string NoFile =
    U8(u8"未发现Tervaskolmirand的执行文件，请把本程序拷贝到Tervaskolmirand的目录中，再运行。");
const std::string Version = "tervas-adjustor 1.02 (Build 111116)";

// The exit code, or -1 when the program did not end by itself in time.
int ExitCode(TestTerminal::Session& screen) {
  const auto status = screen.WaitExit();
  if (!status || !WIFEXITED(*status)) return -1;
  return WEXITSTATUS(*status);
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
    ASSERT_TRUE(Screen().WaitForText(MainRows.Answer, YesNo));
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
  EXPECT_TRUE(fs::is_empty(RuntimeDirectory)) << "no run, no lock";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineAnswer,
    testing::Values(Answer{"ShortHelp", {"-h"}, 0, "Usage: tervas-adjustor [GAME-DIR | PATH-TO-Main.exe]", ""},
                    Answer{"LongHelp", {"--help"}, 0, "see the manual page, man tervas-adjustor", ""},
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
  ASSERT_TRUE(Screen().WaitForText(MainRows.Answer, YesNo));
  Screen().Send("y");
  ASSERT_TRUE(Screen().WaitForText(MainRows.Line(1), U8(u8"(是)")));
  WaitMainMenuOf();
  Screen().Send("s");
  ASSERT_TRUE(Screen().WaitForText(MainRows.Answer, YesNo));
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
  ASSERT_TRUE(SendAndWait("1", MainRows.Answer, YesNo));
  Screen().Send("y");
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SaveExpecting(Saved));
  EXPECT_EQ(PositionInFile(xData::RulerMayBeStrategist), 0);
  EXPECT_FALSE(fs::exists(GameDirectory + "/Main.exe"));
  ASSERT_TRUE(ExitProgram());
}

// --- The single-instance lock -----------------------------------------------

// The lock in each of its three places: the session's runtime directory
// (XDG_RUNTIME_DIR), the system's one for the user (/run/user/UID, here a
// directory of the test's own through a preloaded library), the home's
// cache. No test meets the user's own /run/user/UID.
class Lock : public Launch {
 protected:
  void SetUp() override {
    Launch::SetUp();
    SystemRuntimeBase = Root + "/run-user";
    SystemRuntime = SystemRuntimeBase + "/" + std::to_string(geteuid());
    fs::create_directory(SystemRuntimeBase);
    CacheDirectory = HomeDirectory + "/.cache/tervas-adjustor";
    MakeGameFile();
  }
  // A run with XDG_RUNTIME_DIR set to runtime ("": unset), and /run/user as
  // the test's SystemRuntimeBase.
  TestTerminal::Options LockOptions(const std::string& runtime) const {
    TestTerminal::Options options = RunOptions();
    options.Environment.push_back({"XDG_RUNTIME_DIR", runtime});
    options.Environment.push_back({"LD_PRELOAD", REDIRECT_RUN_USER});
    options.Environment.push_back({"REDIRECT_RUN_USER", SystemRuntimeBase});
    // A sanitized program loads its runtime first; the library only renames.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.Environment.push_back(
        {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"});
    return options;
  }
  // Neither runtime directory: the lock goes under the home.
  TestTerminal::Options HomeOptions() const { return LockOptions(""); }
  static std::string LockIn(const std::string& directory) { return directory + "/Tervaskolmirand Adjustor.lock"; }
  void MakePrivate(const std::string& directory, fs::perms perms = fs::perms::owner_all) {
    fs::create_directories(directory);
    fs::permissions(directory, perms, fs::perm_options::replace);
  }
  // Starts without a usable lock: the run goes on and says so on stderr.
  void ExpectRunWithoutLock() {
    auto& screen = Start(HomeOptions());
    WaitMainMenuOf();
    EXPECT_NE(screen.Output().find("no single-instance lock"), std::string::npos) << screen.Output();
    ExitFromMainMenu();
  }
  // A first copy runs with first; a second started with second ends at once.
  void ExpectSecondCopyStopped(const TestTerminal::Options& first, const TestTerminal::Options& second,
                               const std::string& lockFile) {
    auto& screen = Start(first);
    WaitMainMenuOf();
    EXPECT_EQ(screen.Output().find("no single-instance lock"), std::string::npos) << screen.Output();
    struct stat status {};
    ASSERT_EQ(lstat(lockFile.c_str(), &status), 0) << lockFile;
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    TestTerminal::Session other(second);
    EXPECT_EQ(ExitCode(other), 0);
    EXPECT_EQ(other.Output(), "another copy is already running\r\n") << "one line on stderr, nothing on the screen";
    ExitFromMainMenu();
  }
  std::string SystemRuntimeBase, SystemRuntime, CacheDirectory;
};

TEST_F(Lock, ItLiesInTheSessionsRuntimeDirectory) {
  MakePrivate(SystemRuntime);
  ASSERT_NO_FATAL_FAILURE(
      ExpectSecondCopyStopped(LockOptions(RuntimeDirectory), LockOptions(RuntimeDirectory), LockIn(RuntimeDirectory)));
  EXPECT_FALSE(fs::exists(LockIn(SystemRuntime)));
  EXPECT_FALSE(fs::exists(HomeDirectory + "/.cache"));
}

// A session without XDG_RUNTIME_DIR (a "su", a cron job) meets a login's
// copy in /run/user/UID, which a login's XDG_RUNTIME_DIR names.
TEST_F(Lock, WithoutItTheSystemsRuntimeDirectoryOfTheUser) {
  MakePrivate(SystemRuntime);
  ASSERT_NO_FATAL_FAILURE(
      ExpectSecondCopyStopped(LockOptions(SystemRuntime), LockOptions(""), LockIn(SystemRuntime)));
  EXPECT_FALSE(fs::exists(HomeDirectory + "/.cache"));
}

TEST_F(Lock, WithNeitherAPrivateDirectoryUnderHome) {
  ASSERT_NO_FATAL_FAILURE(ExpectSecondCopyStopped(HomeOptions(), HomeOptions(), LockIn(CacheDirectory)));
  struct stat status {};
  ASSERT_EQ(lstat(CacheDirectory.c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// A runtime directory that is no private directory of the user is passed
// over as a missing one is: others could hold the lock there first.
TEST_F(Lock, RuntimeDirectoriesOthersCanChangeArePassedOver) {
  MakePrivate(RuntimeDirectory, fs::perms::all);
  MakePrivate(SystemRuntime, fs::perms::owner_all | fs::perms::group_write);
  ASSERT_NO_FATAL_FAILURE(
      ExpectSecondCopyStopped(LockOptions(RuntimeDirectory), HomeOptions(), LockIn(CacheDirectory)));
  EXPECT_FALSE(fs::exists(LockIn(RuntimeDirectory)));
  EXPECT_FALSE(fs::exists(LockIn(SystemRuntime)));
}

TEST_F(Lock, ARelativeRuntimeDirectoryIsPassedOver) {
  MakePrivate(SystemRuntime);
  ASSERT_NO_FATAL_FAILURE(ExpectSecondCopyStopped(LockOptions("run"), HomeOptions(), LockIn(SystemRuntime)));
  EXPECT_FALSE(fs::exists(LockIn(RuntimeDirectory)));
}

TEST_F(Lock, ASymbolicLinkIsNeverFollowed) {
  MakePrivate(CacheDirectory);
  fs::create_symlink(Root + "/planted", LockIn(CacheDirectory));
  ExpectRunWithoutLock();
  EXPECT_FALSE(fs::exists(Root + "/planted")) << "the link's target was created";
}

TEST_F(Lock, ALockThatIsNoRegularFileIsNotUsed) {
  MakePrivate(CacheDirectory);
  ASSERT_EQ(mkfifo(LockIn(CacheDirectory).c_str(), 0600), 0);
  ExpectRunWithoutLock();
}

TEST_F(Lock, ALockFileOfAnotherUserIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  MakePrivate(CacheDirectory);
  std::ofstream(LockIn(CacheDirectory)).close();
  ASSERT_EQ(chown(LockIn(CacheDirectory).c_str(), 4242, 4242), 0);
  ExpectRunWithoutLock();
}

TEST_F(Lock, ALockDirectoryOthersCanWriteIsNotUsed) {
  MakePrivate(CacheDirectory, fs::perms::all);
  ExpectRunWithoutLock();
  EXPECT_FALSE(fs::exists(LockIn(CacheDirectory)));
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
  // Told from the message table, as every line a player reads.
  EXPECT_NE(screen.Output().find("the screen cannot be written or the keyboard read any more; the run ends"),
            std::string::npos)
      << screen.Output();
  EXPECT_FALSE(screen.AlternateScreen());
}

TEST_F(Launch, ClosedStandardInputIsToldInThePlayersLanguage) {
  MakeGameFile();
  TestTerminal::Options options = RunOptions();
  options.Environment.push_back({"LANG", "zh_CN.UTF-8"});
  options.Environment.push_back({"LC_ALL", ""});
  options.Environment.push_back({"LC_MESSAGES", ""});
  auto& screen = Start(WithClosed(options, "<&-"));
  EXPECT_EQ(ExitCode(screen), 1);
  EXPECT_NE(screen.Output().find(U8(u8"无法再向屏幕输出或读取键盘；运行结束")), std::string::npos) << screen.Output();
  EXPECT_EQ(screen.Output().find("standard input"), std::string::npos) << screen.Output();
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
