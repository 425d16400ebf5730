// The fixture of the end-to-end tests: every test gets its own directory with
// a copy of the built program and a synthetic Main.exe, its own home
// directory (no per-user .ini file) and its own private XDG_RUNTIME_DIR, where
// the single-instance lock then lies (so parallel tests never share a lock,
// and never meet the user's own, held by a copy the user has open), and runs
// the program on a pseudo-terminal of 80 x 25.
//
// Every step that waits for the program returns an AssertionResult, as the
// terminal's waits do: assert on it, so that a test stops at the first screen
// that did not come and says which one. Helpers of a test file that take
// several steps assert inside and are called in ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameFileMaker.h"
#include "ScreenRows.h"
#include "ScreenTexts.h"
#include "TempDir.h"
#include "Terminal.h"
#include "xData.h"

namespace AdjustorTest {

using namespace std::chrono_literals;

// Keys as the terminal sends them.
inline constexpr const char* Enter = "\r";
inline constexpr const char* Esc = "\x1b";
inline constexpr const char* Backspace = "\x7f";
// A keypad digit in application keypad mode: SS3 p..y for 0..9.
inline std::string KeypadDigit(int digit) { return std::string("\x1bO") + static_cast<char>('p' + digit); }

// Returns from a function that returns an AssertionResult when a step fails.
#define RETURN_IF_FAILED(step)                                               \
  do {                                                                       \
    if (testing::AssertionResult result_ = (step); !result_) return result_; \
  } while (false)

// Colours as the terminal shows them.
// Plain is the console's default attribute: light grey, as the session paints it.
enum Shade { Plain = 7, Grey = 8, Green = 10, Red = 12, Yellow = 14, White = 15 };

// The main menu with the release's defaults, from its title to its closing
// separator.
std::vector<std::string> DefaultMainMenu();

// Display columns of UTF-8 text: a Chinese character takes two.
int Columns(const std::string& utf8);

class AdjustorSession : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Directory layout: Root/game holds the program and (by default) Main.exe.
  std::string Root;
  std::string GameDirectory;
  std::string Program;
  std::string GameFile;
  std::string HomeDirectory;
  std::string RuntimeDirectory;  // the run's XDG_RUNTIME_DIR, mode 0700

  // Writes a synthetic Main.exe at path (default: beside the program).
  void MakeGameFile(const GameFileMaker::GameFileLayout& layout = {}, std::string path = {});

  // Moves the program into directory (made if missing).
  void PlaceProgram(const std::string& directory);

  // How a run of the program is started (from the program's directory by
  // default).
  TestTerminal::Options RunOptions(const std::string& workingDirectory = {}) const;
  // Starts the program.
  TestTerminal::Session& Start(const std::string& workingDirectory = {});
  // Starts it as options say (arguments, streams, environment).
  TestTerminal::Session& Start(const TestTerminal::Options& options);
  // Starts it on a default Main.exe (unless one was made) and waits for the
  // main menu; Screen() is the session then.
  [[nodiscard]] testing::AssertionResult StartAtMainMenu(const GameFileMaker::GameFileLayout& layout = {});

  TestTerminal::Session& Screen() { return *Session_; }

  // Types a line at a number prompt that is already shown, ended by Enter.
  void TypeLine(const std::string& line);

  // Sends keys, then waits until text shows in row.
  [[nodiscard]] testing::AssertionResult SendAndWait(const std::string& keys, int row, const std::string& text);
  // Waits for a menu to be drawn and waiting for its key: its choice point.
  [[nodiscard]] testing::AssertionResult WaitMainMenu() { return Screen().WaitForCursor(33, MainRows.Choice); }
  [[nodiscard]] testing::AssertionResult WaitWarPowerMenu() { return Screen().WaitForCursor(35, WarRows.Choice); }

  // Asks the exit question, compares the colour it is asked in and goes back
  // with Esc: yellow while nothing is unsaved, red after edits.
  [[nodiscard]] testing::AssertionResult ExitQuestionIn(int colour);
  // Confirms the exit; succeeds when the run ends with 0.
  [[nodiscard]] testing::AssertionResult ExitProgram();

  // The save command answered Y; waits for its message, then for the menu.
  [[nodiscard]] testing::AssertionResult SaveExpecting(const std::string& message);

  // Rows first..first+rows.size()-1 equal rows.
  void ExpectRows(int first, const std::vector<std::string>& rows);

  // The bytes of Main.exe now.
  std::vector<std::uint8_t> GameBytes(const std::string& path = {});
  // The byte at a patch point (an xData::PatchPointName) in Main.exe now.
  int PositionInFile(int position);

 private:
  TestSupport::TempDir Dir_;
  std::unique_ptr<TestTerminal::Session> Session_;
  bool GameFileMade_ = false;
};

}  // namespace AdjustorTest
