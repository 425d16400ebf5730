// The Windows program end to end: the cross-built tervas-adjustor.exe, copied
// into a directory of its own with a synthetic Main.exe, run under Wine on a
// pseudo-terminal, where Wine gives it a real console drawn on the terminal.
//
// Wine draws the console's GBK text in its own code page, so Chinese text is
// not compared here: the checks are on ASCII cells, colours, the cursor, the
// title, the game file's bytes and times, and exit codes.
#include <fcntl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameFileMaker.h"
#include "TempDir.h"
#include "Terminal.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* Title = "Tervaskolmirand Adjustor";
constexpr const char* Version = "1.02 (Build 111116)";
constexpr int Yellow = 14;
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
    EXPECT_EQ(screen.Foreground(20, 2), Yellow);
  }

  // The main menu waits for its key right after its choice prompt, with the
  // answer row below blank.
  static void WaitMainMenu(TestTerminal::Session& screen) {
    ASSERT_TRUE(screen.WaitUntil(
        [&screen] { return screen.Cursor() == std::make_pair(33, 20) && screen.RowText(22).empty(); },
        "the main menu waiting for a key", Start));
    EXPECT_EQ(screen.RowText(9), std::string(22, ' ') + std::string(36, '='));
    EXPECT_EQ(screen.RowText(10).substr(0, 29), std::string(25, ' ') + "[1].");
    EXPECT_NE(screen.RowText(19).find("[S]."), std::string::npos);
    EXPECT_NE(screen.RowText(19).find("[0]."), std::string::npos);
  }

  static void SendAndWait(TestTerminal::Session& screen, const std::string& keys, int row, const std::string& text) {
    screen.Send(keys);
    ASSERT_TRUE(screen.WaitForText(row, text));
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
  ASSERT_NO_FATAL_FAILURE(SendAndWait(screen, "1", 20, "[1]"));
  ASSERT_TRUE(screen.WaitForText(22, "(Y="));
  screen.Send("y");
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
  EXPECT_NE(screen.RowText(10), switchBefore);
  EXPECT_EQ(GameByte(1), 16) << "nothing is written before the save";

  // [S], answered Y: saved, the yellow success message waits for Enter.
  ASSERT_NO_FATAL_FAILURE(SendAndWait(screen, "s", 20, "[S]"));
  ASSERT_TRUE(screen.WaitForText(22, "(Y="));
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForText(22, "..."));
  EXPECT_EQ(screen.Foreground(30, 22), Yellow);

  struct stat st {};
  ASSERT_EQ(stat(game_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'557'051'010);
  EXPECT_EQ(st.st_mtim.tv_nsec, 0);
  std::vector<std::uint8_t> saved;
  ASSERT_TRUE(GameFileMaker::ReadWholeFile(game_, saved));
  expected[GameFileMaker::ReleasePatchPoints[0].Offset] = 0;
  EXPECT_TRUE(saved == expected) << "exactly the one byte changed, the size kept";

  screen.Send("\r");
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(screen));
  ASSERT_NO_FATAL_FAILURE(SendAndWait(screen, "0", 20, "[0]"));
  ASSERT_TRUE(screen.WaitForText(22, "(Y="));
  screen.Send("y");
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 0));
}

TEST_F(WineSmoke, ASecondCopyEndsAtOnceWithoutWriting) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  TestTerminal::Session first(Options());
  ASSERT_NO_FATAL_FAILURE(WaitMainMenu(first));

  TestTerminal::Session second(Options());
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(second, 0));
  for (int row = 0; row < 25; ++row) EXPECT_EQ(second.RowText(row), "") << second.Dump();

  ASSERT_NO_FATAL_FAILURE(SendAndWait(first, "0", 20, "[0]"));
  ASSERT_TRUE(first.WaitForText(22, "(Y="));
  first.Send("y");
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
  EXPECT_EQ(GameByte(4), 50);
  EXPECT_EQ(screen.RowText(3).find(Version), 30u) << screen.Dump();
}

// Standard input that has ended before the first key: the run ends on the
// error, reported after the banner, with exit code 1.
TEST_F(WineSmoke, EndedInputEndsTheRunWithAnError) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  TestTerminal::Options options = Options();
  options.StandardInputClosedPipe = true;
  TestTerminal::Session screen(options);
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 1));
  EXPECT_EQ(screen.RowText(2).find("Parameter Adjustor for Tervaskolmirand"), 20u) << screen.Dump();
  EXPECT_TRUE(screen.WaitForScreenText("standard input has ended"));
}

TEST_F(WineSmoke, NoGameFileEndsOnAKeyAfterTheFailureScreen) {
  TestTerminal::Session screen(Options());
  ASSERT_NO_FATAL_FAILURE(ExpectBanner(screen));
  // The framed message follows the banner at once, from row 7.
  ASSERT_TRUE(screen.WaitForText(7, std::string(79, '-')));
  ASSERT_TRUE(screen.WaitUntil([&screen] { return screen.RowText(screen.Cursor().second).find("...") != std::string::npos; },
                               "the prompt to press Enter"));
  screen.Send("x");
  screen.Send("\r");
  ASSERT_NO_FATAL_FAILURE(ExpectExitCode(screen, 0));
}

}  // namespace
