// A real terminal for end-to-end tests: runs an executable on a
// pseudo-terminal of a chosen size and feeds everything it writes into a
// libvterm screen, so tests assert on what a user would see.
//
// Every wait is for a condition with a generous time-out and returns an
// AssertionResult: assert on it (ASSERT_TRUE(screen.WaitForText(...))) so that
// a missed screen fails the test on the line that waited for it, with what was
// expected and the whole screen as it stood, and the test stops there instead
// of running into one time-out after another. Never sleep for a fixed time.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TestText.h"

namespace TestTerminal {

using namespace std::chrono_literals;

// How long a wait gives the program by default. Only a wait that fails ever
// takes this long, so it is generous: on a loaded machine (two cores shared
// by parallel tests, a build and sanitizer runs) a start-up or a full repaint
// can take seconds.
inline constexpr std::chrono::milliseconds WaitTimeout = 30s;

struct Options {
  std::vector<std::string> Argv;  // Argv[0] is the executable's path
  std::string WorkingDirectory;   // empty: the test's own
  int Rows = 25;
  int Columns = 80;
  // Added to (or replacing in) the test's environment. LANG/LC_ALL default to
  // C.UTF-8 and TERM to xterm-256color unless given here.
  std::vector<std::pair<std::string, std::string>> Environment;
  // Standard input: empty for the terminal, otherwise a file opened read-only
  // (e.g. "/dev/null"). StandardInputClosedPipe gives a pipe whose writing end
  // is already closed instead.
  std::string StandardInput;
  bool StandardInputClosedPipe = false;
  // Standard output: empty for the terminal, otherwise a file created (or
  // truncated) for writing. Standard error always stays on the terminal.
  std::string StandardOutput;
};

// The screen holds UTF-8. Test sources compiled with GBK string literals
// (adjustor_target) get UTF-8 from Utf8(u8"...") or convert the program's own
// GBK texts with Utf8FromGbk.
std::string Utf8(std::u8string_view text);
using TestText::Utf8FromGbk;

// Foreground colour of a cell: -1 for the terminal's default colour,
// otherwise the colour numbered as a console text attribute (8 dark grey,
// 10 green, 12 red, 14 yellow, 15 white for the bright SGR 90..97 colours):
// the terminal's palette index 0..15 with its red and blue bits swapped, so
// the number equals the attribute WriteColor wrote. Indexes from 16 up are
// returned as they are, direct RGB colours as 0x1RRGGBB.
constexpr int DefaultColour = -1;

class Session {
 public:
  explicit Session(const Options& options);
  ~Session();  // kills the child if it is still running
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Writes raw bytes to the program's terminal (keys, lines, escape sequences).
  void Send(std::string_view bytes);

  // Waits until row holds text (UTF-8) anywhere.
  [[nodiscard]] ::testing::AssertionResult WaitForText(int row, std::string_view text,
                                                       std::chrono::milliseconds timeout = WaitTimeout);
  // Waits until the whole screen holds text somewhere.
  [[nodiscard]] ::testing::AssertionResult WaitForScreenText(std::string_view text,
                                                             std::chrono::milliseconds timeout = WaitTimeout);
  // Waits until the cursor stands at (column, row).
  [[nodiscard]] ::testing::AssertionResult WaitForCursor(int column, int row,
                                                         std::chrono::milliseconds timeout = WaitTimeout);
  // Processes output until the program has written nothing for quiet (use
  // only to assert that something did NOT happen).
  void Settle(std::chrono::milliseconds quiet = 300ms);
  // Waits until condition() holds, processing output meanwhile; what names
  // the condition in the failure message, and shown(), if given, adds what
  // the program showed instead.
  [[nodiscard]] ::testing::AssertionResult WaitUntil(const std::function<bool()>& condition, std::string_view what,
                                                     std::chrono::milliseconds timeout = WaitTimeout,
                                                     const std::function<std::string()>& shown = {});

  // The row as UTF-8 text; a wide character is one character but two cells.
  // Trailing blanks are removed.
  std::string RowText(int row) const;
  // The cell column at which text (UTF-8) starts in row, or -1.
  int ColumnOf(int row, std::string_view text) const;
  // Foreground colour of the cell (see DefaultColour).
  int Foreground(int column, int row) const;
  // Background colour of the cell, numbered the same way.
  int Background(int column, int row) const;
  // The cursor as (column, row), and whether it is visible.
  std::pair<int, int> Cursor() const;
  bool CursorVisible() const;
  // True while the program shows the alternate screen.
  bool AlternateScreen() const;
  // Window title last set by the program (OSC 0 / OSC 2).
  std::string Title() const;
  // The whole screen, one line per row, for failure messages.
  std::string Dump() const;

  // Sends a signal to the program.
  void Signal(int signal);
  // Closes the terminal's master side (a hang-up for the program).
  void HangUp();
  // Changes the terminal's size (the program gets SIGWINCH).
  void Resize(int rows, int columns);

  // Waits for the program to end and returns its exit status as waitpid
  // gives it (use WIFEXITED/WEXITSTATUS); nullopt on time-out (test fails).
  std::optional<int> WaitExit(std::chrono::milliseconds timeout = WaitTimeout);
  // The terminal's termios (echo, canonical mode...), while the program runs
  // and after it ended; not after HangUp (the terminal is gone then).
  termios TermiosNow() const;
  // Every byte the program wrote, and how many read() chunks they came in.
  const std::string& Output() const;
  std::size_t OutputChunks() const;
  // CPU time (user + system) the program used, known once it has ended.
  std::chrono::microseconds CpuTime() const;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace TestTerminal
