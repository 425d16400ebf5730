// Start-up end to end: the banner and the first main menu, the exit, the
// single running copy, locating Main.exe and the failure screens.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AdjustorSession.h"
#include "ScreenRows.h"

namespace AdjustorTest {
namespace {

namespace fs = std::filesystem;

using Startup = AdjustorSession;

TEST_F(Startup, ShowsTheBannerAndTheMainMenuWithTheDefaults) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  const std::string stars(79, '*');
  const std::string hollow = "**" + std::string(75, ' ') + "**";
  ExpectRows(0, {stars, hollow,
                 "**" + std::string(18, ' ') + "Parameter Adjustor for Tervaskolmirand" + std::string(19, ' ') + "**",
                 "**" + std::string(28, ' ') + "1.02 (Build 111116)" + std::string(28, ' ') + "**", hollow});
  const std::string notice = screen.RowText(5);
  EXPECT_EQ(Columns(notice), 79) << notice;
  EXPECT_EQ(notice.substr(0, 2), "**");
  EXPECT_EQ(notice.substr(notice.size() - 2), "**");
  ExpectRows(6, {stars, ""});
  ExpectRows(MainRows.Title, DefaultMainMenu());
  EXPECT_EQ(screen.RowText(MainRows.Answer), "");

  // The title in yellow, the version in dark grey at column 30, the frame plain.
  EXPECT_EQ(screen.Foreground(19, 2), Plain);
  EXPECT_EQ(screen.Foreground(20, 2), Yellow);
  EXPECT_EQ(screen.Foreground(57, 2), Yellow);
  EXPECT_EQ(screen.Foreground(58, 2), Plain);
  EXPECT_EQ(screen.ColumnOf(3, "1.02 (Build 111116)"), 30);
  EXPECT_EQ(screen.Foreground(29, 3), Plain);
  EXPECT_EQ(screen.Foreground(30, 3), Grey);
  EXPECT_EQ(screen.Foreground(48, 3), Grey);
  EXPECT_EQ(screen.Foreground(49, 3), Plain);
  EXPECT_EQ(screen.Foreground(0, 0), Plain);

  // The menu: red title, value words in dark grey between plain brackets,
  // the green command line, the yellow prompt.
  EXPECT_EQ(screen.Foreground(33, MainRows.Title), Red);
  const int word = screen.ColumnOf(MainRows.Line(1), U8(u8"否"));
  EXPECT_EQ(screen.Foreground(word - 1, MainRows.Line(1)), Plain);
  EXPECT_EQ(screen.Foreground(word, MainRows.Line(1)), Grey);
  EXPECT_EQ(screen.Foreground(word + 2, MainRows.Line(1)), Plain);
  const int percent = screen.ColumnOf(MainRows.Line(4), "20%");
  EXPECT_EQ(screen.Foreground(percent, MainRows.Line(4)), Grey);
  EXPECT_EQ(screen.Foreground(percent + 2, MainRows.Line(4)), Grey);
  EXPECT_EQ(screen.Foreground(percent + 3, MainRows.Line(4)), Plain);
  EXPECT_EQ(screen.Foreground(25, MainRows.Line(8)), Plain);
  EXPECT_EQ(screen.Foreground(25, MainRows.Line(10)), Green);
  EXPECT_EQ(screen.Foreground(25, MainRows.Choice), Yellow);
  EXPECT_EQ(screen.Cursor(), std::make_pair(33, MainRows.Choice));
  EXPECT_TRUE(screen.AlternateScreen());
}

TEST_F(Startup, TheExitQuestionEndsTheRunOnYAndGivesTheTerminalBack) {
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  for (const std::string key : {"0", Backspace, Esc}) {
    ASSERT_TRUE(SendAndWait(key, MainRows.Answer, U8(u8"                         确认要退出程序吗？(Y=是，N=否)")));
    EXPECT_EQ(screen.ColumnOf(MainRows.Choice, "[0]"), 33);
    EXPECT_EQ(screen.Foreground(33, MainRows.Choice), Yellow);
    EXPECT_EQ(screen.Foreground(25, MainRows.Answer), Yellow);
    screen.Send(key == "0" ? "n" : Esc);
    ASSERT_TRUE(WaitMainMenu());
  }
  ASSERT_TRUE(ExitProgram());
  EXPECT_FALSE(screen.AlternateScreen());
  EXPECT_TRUE(screen.CursorVisible());
}

TEST_F(Startup, ASecondCopyEndsAtOnceAndSaysWhyOnStandardErrorOnly) {
  ASSERT_TRUE(StartAtMainMenu());
  TestTerminal::Session second(RunOptions());
  const auto status = second.WaitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(second.Output(), "another copy is already running\r\n");
  // The first copy goes on undisturbed.
  EXPECT_TRUE(ExitQuestionIn(Yellow));
  ASSERT_TRUE(ExitProgram());
}

// The search as a whole, end to end; where each place stands in it is tested
// on its own in GameLocatorTest. An .ini naming a directory without the game
// is passed over, and the working directory is tried last.
TEST_F(AdjustorSession, TheSearchLeadsToTheMainMenu) {
  MakeGameFile();
  PlaceProgram(Root + "/usr/bin");
  std::ofstream(Program + ".ini", std::ios::binary) << Root << "/elsewhere\r\n";
  Start(GameDirectory);
  ASSERT_TRUE(WaitMainMenu());
  ExpectRows(MainRows.Title, DefaultMainMenu());
  ASSERT_TRUE(ExitProgram());
}

struct Failure {
  const char* Name;
  bool MakeFile;
  GameFileMaker::GameFileLayout Layout;
  const char8_t* Message;
  const char* Key;   // the key that ends the wait
  const char* Note;  // the line on standard error afterwards; "@ROOT@" stands for Root
};

const char8_t* const NoFile = u8"未发现Tervaskolmirand的执行文件，请把本程序拷贝到Tervaskolmirand的目录中，再运行。";
const char8_t* const WrongFile = u8"当前目录未找到有效的Tervaskolmirand执行文件，请把本程序拷贝到Tervaskolmirand的目录";

class FailureScreen : public AdjustorSession, public testing::WithParamInterface<Failure> {};

TEST_P(FailureScreen, ShowsItsMessageAndEndsWithTwoOnEnterEscOrSpace) {
  const Failure& failure = GetParam();
  if (failure.MakeFile) MakeGameFile(failure.Layout);
  auto& screen = Start();
  ASSERT_TRUE(screen.WaitForScreenText(U8(u8"请按回车键退出...")));
  const std::string rule(79, '-');
  EXPECT_EQ(screen.RowText(7), rule);
  // The message is wider than the screen and wraps onto the next row.
  const std::string message = U8(failure.Message);
  EXPECT_EQ(screen.RowText(BelowBanner) + screen.RowText(BelowBanner + 1), message) << screen.Dump();
  EXPECT_EQ(screen.RowText(BelowBanner + 2), rule);
  EXPECT_EQ(screen.RowText(BelowBanner + 3), U8(u8"请按回车键退出..."));
  EXPECT_EQ(screen.Foreground(0, BelowBanner), Plain);
  screen.Send("x1");
  screen.Settle();
  EXPECT_TRUE(screen.AlternateScreen()) << "other keys are ignored";
  screen.Send(failure.Key);
  const auto status = screen.WaitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 2) << "a failure, told apart from the confirmed exit";
  std::string note = failure.Note;
  for (std::size_t at; (at = note.find("@ROOT@")) != std::string::npos;) note.replace(at, 6, Root);
  const std::string output = screen.Output();
  const std::size_t end = output.rfind("\x1b[?1049l");
  ASSERT_NE(end, std::string::npos) << "the screen was given back";
  EXPECT_NE(output.find("tervas-adjustor: " + note + "; name the game directory on the command line: "
                        "tervas-adjustor GAME-DIR\r\n", end), std::string::npos)
      << output.substr(end);
}

GameFileMaker::GameFileLayout Sized(std::uint32_t size) {
  GameFileMaker::GameFileLayout layout;
  layout.Size = size;
  return layout;
}

GameFileMaker::GameFileLayout Markers(const char* first, const char* second) {
  GameFileMaker::GameFileLayout layout;
  layout.FirstMarker = first;
  layout.SecondMarker = second;
  return layout;
}

// The search passes over a file that is not the game, and names it.
const char* const Unknown =
    "no Main.exe of the release this program knows found; looked in @ROOT@/game/, @ROOT@/, the working directory; "
    "passed over @ROOT@/game/Main.exe (its size or markers differ)";

INSTANTIATE_TEST_SUITE_P(
    Screens, FailureScreen,
    testing::Values(Failure{"NoFileAnywhere", false, {}, NoFile, "\r",
                            "no Main.exe found; looked in @ROOT@/game/, @ROOT@/, the working directory"},
                    Failure{"OneByteShort", true, Sized(825783), WrongFile, "\r", Unknown},
                    Failure{"OneByteLong", true, Sized(825785), WrongFile, "\x1b", Unknown},
                    Failure{"LowerCaseMarkers", true, Markers("koei", "koei"), WrongFile, " ", Unknown},
                    Failure{"SecondMarkerMissing", true, Markers("KOEI", ""), WrongFile, "\r", Unknown}),
    [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.Name); });

// Main.exe passes the check and cannot be opened a moment later, when its
// values are to be read: the preloaded library lets only the check's open
// through.
TEST_F(AdjustorSession, AGameFileThatCannotBeReadAfterTheCheckShowsTheReadFailure) {
  MakeGameFile();
  TestTerminal::Options options = RunOptions();
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.Environment.push_back({"LD_PRELOAD", REFUSE_LATER_OPENS});
  options.Environment.push_back({"REFUSE_MAIN_EXE_OPENS_AFTER", "1"});
  // A sanitized program would insist on its runtime coming before any
  // preloaded library.
  options.Environment.push_back(
      {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"});
  TestTerminal::Session screen(options);
  ASSERT_TRUE(screen.WaitForScreenText(U8(u8"请按回车键退出...")));
  const std::string rule(79, '-');
  EXPECT_EQ(screen.RowText(7), rule);
  EXPECT_EQ(screen.RowText(BelowBanner) + screen.RowText(BelowBanner + 1),
            U8(u8"无法从当前目录中的Tervaskolmirand执行文件读取数据，请确认当前目录中的文件可读写！"));
  EXPECT_EQ(screen.RowText(BelowBanner + 2), rule);
  screen.Send(" ");
  const auto status = screen.WaitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 2);  // a failure screen is no orderly end
  EXPECT_NE(screen.Output().find("tervas-adjustor: cannot read the game's values from " + GameFile +
                                 "; make it readable and writable, or name the game directory"),
            std::string::npos)
      << screen.Output();
}

TEST_F(AdjustorSession, AnIniThatCannotBeReadEndsTheRunWithOneAndAReport) {
  fs::create_directory(Program + ".ini");
  auto& screen = Start();
  const auto status = screen.WaitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_FALSE(screen.AlternateScreen());
  EXPECT_NE(screen.Output().find("Parameter Adjustor for Tervaskolmirand"), std::string::npos) << "the banner first";
  EXPECT_NE(screen.Output().find("tervas-adjustor: the run ended on an error: cannot read " + Program +
                                 ".ini: it is a folder"),
            std::string::npos)
      << screen.Output();
  EXPECT_EQ(screen.Output().find("runtime_error"), std::string::npos) << "no exception's type reaches a player";
  EXPECT_EQ(screen.Output().find(U8(u8"请按回车键退出")), std::string::npos);
}

// Output into a pipe whose reader has gone is a failed write like any other:
// exit code 1 with a report, not a silent death by signal.
TEST_F(AdjustorSession, OutputToAClosedPipeEndsTheRunWithOne) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  ::close(out[0]);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int err = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(out[1], 1);
    ::dup2(err, 2);
    ::setenv("HOME", HomeDirectory.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", RuntimeDirectory.c_str(), 1);
    ::execl(Program.c_str(), Program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// A terminal that cannot show the screens (TERM=dumb) gets one plain line on
// standard error and exit code 2, never an escape sequence.
TEST_F(AdjustorSession, ADumbTerminalGetsOneLineAndExitCodeTwo) {
  MakeGameFile();
  TestTerminal::Options options = RunOptions();
  options.Environment.emplace_back("TERM", "dumb");
  TestTerminal::Session screen(options);
  const auto status = screen.WaitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 2);
  const std::string& out = screen.Output();
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_NE(out.find("TERM=dumb"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// With standard output redirected the terminal's type does not matter: the
// run goes on as usual and writes plain text.
TEST_F(AdjustorSession, ADumbTerminalDoesNotMatterWhenOutputIsRedirected) {
  MakeGameFile();
  const std::string outputFile = Root + "/output.txt";
  TestTerminal::Options options = RunOptions();
  options.Environment.emplace_back("TERM", "dumb");
  options.StandardOutput = outputFile;
  TestTerminal::Session screen(options);
  std::string content;
  const auto fileHolds = [&](const std::string& text) {
    std::ifstream in(outputFile, std::ios::binary);
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return content.find(text) != std::string::npos;
  };
  // The coloured pieces (the exit question among them) are direct screen
  // operations, which redirected output does not get; the menu's plain text
  // shows the run got that far.
  ASSERT_TRUE(screen.WaitUntil([&] { return fileHolds("[9]."); }, "the main menu in the output file")) << content;
  screen.Send("0y");
  const auto status = screen.WaitExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(screen.Output().find('\x1b'), std::string::npos) << screen.Output();
}

}  // namespace
}  // namespace AdjustorTest
