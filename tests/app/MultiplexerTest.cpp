// The program inside two real terminal emulators, tmux and GNU screen, driven
// as their users drive them: keys through send-keys / stuff, the screen read
// back with capture-pane / hardcopy. One walk per emulator: the main menu at
// 80 x 24, Alt+Y and Ctrl+Y, a paste at the number prompt, a resize below the
// smallest size and back, a save, and the exit with the terminal given back.
//
// Each emulator runs isolated in the test's own directory (its own tmux
// socket, its own screen session directory), and the test is skipped when
// the emulator is not installed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AdjustorSession.h"

extern char** environ;

namespace AdjustorTest {
namespace {

namespace fs = std::filesystem;

// The smallest terminal that shows the screens.
constexpr int MinimumColumns = 80;
constexpr int MinimumRows = 24;

// Where the main menu waits for its key, and the row of questions and prompts.
constexpr int MenuCursorColumn = 33, MenuCursorRow = MainRows.Choice;
constexpr int QuestionRow = MainRows.Answer;

// Patch-point positions the walk changes: switch 1 (answered yes, stored as 0)
// and the percentage (typed as 45).
constexpr int SwitchPosition = xData::RulerMayBeStrategist, PercentPosition = xData::FormationChance;
constexpr int PercentPasted = 45;

const std::string YesNo = U8(u8"(Y=是，N=否)");
const std::string PercentPrompt = U8(u8"战胜后学习阵型的几率(5-95)：");
const std::string SizeNotice = U8(u8"窗口太小");
const std::string Saved = U8(u8"保存到文件成功");

// The shell line each emulator runs: the terminal's settings before and after
// the program, and its exit code, are kept for the test to compare.
const std::string Script =
    "stty -g > termios-before; ./tervas-adjustor; echo \"exit code $?\"; stty -g > termios-after; exec sleep 600";

std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

struct Outcome {
  int Status = -1;
  std::string Output;  // standard output
};

// Runs a command to its end and collects its standard output.
Outcome RunCommand(const std::vector<std::string>& argv) {
  Outcome outcome;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return outcome;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned == 0) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        outcome.Output.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.Status = status;
  }
  close(out[0]);
  return outcome;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto end = line.find_last_not_of(' ');
    line.erase(end == std::string::npos ? 0 : end + 1);
    lines.push_back(line);
  }
  return lines;
}

std::string RowOf(const std::vector<std::string>& lines, int row) {
  return row >= 0 && row < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(row)] : std::string();
}

bool RowHas(const std::vector<std::string>& lines, int row, const std::string& text) {
  return RowOf(lines, row).find(text) != std::string::npos;
}

bool ScreenHas(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// What a test needs from an emulator: keys in, the screen and cursor out.
struct Emulator {
  std::function<void(const std::string& keys)> Type;
  // A key by tmux's name for it: "M-y" (Alt+Y), "C-y" (Ctrl+Y), "Enter".
  std::function<void(const std::string& name)> Key;
  std::function<void(const std::string& text)> Paste;
  std::function<void(int columns, int rows)> Resize;
  // The visible rows, and the cursor as (column, row) from 0; nullopt while
  // the emulator cannot tell yet.
  std::function<std::optional<std::vector<std::string>>()> Capture;
  std::function<std::optional<std::pair<int, int>>()> Cursor;
  // Text (UTF-8) as Capture gives it back.
  std::function<std::string(const std::string& text)> Shown = [](const std::string& text) { return text; };
};

// screen 4's hardcopy writes a double-width character as the low byte of
// its code point followed by 0xFF, so it cannot be read back as text; the
// expected text is put into the same form instead. No text of the program
// has a character whose low byte is 0xFF, which keeps the form unambiguous.
std::string AsHardcopyShowsIt(const std::string& utf8) {
  std::string shown;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      shown += utf8[i++];
      continue;
    }
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    shown += static_cast<char>(code & 0xFF);
    shown += '\xff';
    i += length;
  }
  return shown;
}

// The rows of a hardcopy: a line end followed by 0xFF is the low byte of a
// character's code point, not the end of a row.
std::vector<std::string> HardcopyRows(const std::string& text) {
  std::string joined;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool rowEnd = text[i] == '\n' && (i + 1 >= text.size() || text[i + 1] != '\xff');
    joined += rowEnd ? '\x01' : text[i];
  }
  std::vector<std::string> rows;
  std::istringstream in(joined);
  for (std::string row; std::getline(in, row, '\x01');) {
    const auto end = row.find_last_not_of(' ');
    row.erase(end == std::string::npos ? 0 : end + 1);
    rows.push_back(row);
  }
  return rows;
}

class Multiplexer : public AdjustorSession {
 protected:
  // Waits until the emulator's screen satisfies condition. Emulators are
  // asked again and again: they have no notion of "output arrived".
  testing::AssertionResult WaitForScreen(const Emulator& emulator,
                                         const std::function<bool(const std::vector<std::string>&)>& condition,
                                         const std::string& what, std::chrono::seconds timeout = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> last;
    for (;;) {
      if (const auto lines = emulator.Capture()) {
        if (condition(*lines)) return testing::AssertionSuccess();
        last = *lines;
      }
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(20ms);
    }
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "timed out waiting for " << what << "; the screen showed:\n";
    for (std::size_t row = 0; row < last.size(); ++row) failure << row << "|" << last[row] << "\n";
    return failure;
  }

  testing::AssertionResult WaitForCursor(const Emulator& emulator, int column, int row) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::pair<int, int> last = {-1, -1};  // (-1, -1): the emulator could not tell
    for (;;) {
      last = emulator.Cursor().value_or(std::make_pair(-1, -1));
      if (last == std::make_pair(column, row)) return testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(20ms);
    }
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "timed out waiting for the cursor at column " << column << ", row " << row << "; it stood at column "
            << last.first << ", row " << last.second << "; the screen showed:\n";
    const auto lines = emulator.Capture().value_or(std::vector<std::string>());
    for (std::size_t i = 0; i < lines.size(); ++i) failure << i << "|" << lines[i] << "\n";
    return failure;
  }

  testing::AssertionResult AtMainMenu(const Emulator& emulator) {
    return WaitForCursor(emulator, MenuCursorColumn, MenuCursorRow);
  }

  // The walk through the program that both emulators get; paste is what the
  // user pastes at the number prompt.
  void Walk(const Emulator& emulator, const std::string& paste) {
    const auto shown = emulator.Shown;
    // The main menu, whole, at 80 x 24.
    ASSERT_TRUE(AtMainMenu(emulator));
    const std::vector<std::string> menu = DefaultMainMenu();
    ASSERT_TRUE(WaitForScreen(
        emulator,
        [&](const std::vector<std::string>& lines) {
          for (std::size_t i = 0; i < menu.size(); ++i) {
            const int row = MainRows.Title + static_cast<int>(i);
            if (RowOf(lines, row) != shown(menu[i])) return false;
          }
          return true;
        },
        "the main menu on rows 8 to 21"));

    // Switch 1 answered with Alt+Y.
    emulator.Type("1");
    ASSERT_TRUE(WaitForScreen(emulator, [&](const auto& lines) { return RowHas(lines, QuestionRow, shown(YesNo)); },
                              "the switch's question"));
    emulator.Key("M-y");
    ASSERT_TRUE(AtMainMenu(emulator));
    ASSERT_TRUE(WaitForScreen(emulator, [&](const auto& lines) { return RowHas(lines, MainRows.Line(1), shown(U8(u8"(是)"))); },
                              "switch 1 shown as on"));

    // Narrower than the screens: the size notice; back to 80 x 24: the menu
    // again, as it was.
    emulator.Resize(MinimumColumns - 1, MinimumRows);
    const std::string needed = std::to_string(MinimumColumns) + " x " + std::to_string(MinimumRows);
    ASSERT_TRUE(WaitForScreen(
        emulator,
        [&](const auto& lines) { return RowHas(lines, 0, shown(SizeNotice)) && RowHas(lines, 0, needed); },
        "the size notice"));
    emulator.Resize(MinimumColumns, MinimumRows);
    ASSERT_TRUE(WaitForScreen(
        emulator,
        [&](const auto& lines) { return RowOf(lines, MainRows.Title + 1) == shown(menu[1]) && RowHas(lines, MainRows.Line(1), shown(U8(u8"(是)"))); },
        "the main menu back, switch 1 still on"));
    ASSERT_TRUE(AtMainMenu(emulator));

    // The percentage pasted into its prompt: the line shows it and is still
    // being edited (where the paste is bracketed, a line end in it does not
    // end the line either); Enter stores it.
    emulator.Type("4");
    ASSERT_TRUE(WaitForScreen(
        emulator, [&](const auto& lines) { return RowHas(lines, QuestionRow, shown(PercentPrompt)); },
        "the percentage prompt"));
    emulator.Paste(paste);
    const std::string typed = std::to_string(PercentPasted);
    ASSERT_TRUE(WaitForScreen(emulator,
                              [&](const auto& lines) {
                                const std::string row = RowOf(lines, QuestionRow);
                                return row.size() >= typed.size() && row.compare(row.size() - typed.size(), typed.size(), typed) == 0;
                              },
                              "the pasted percentage in its line"));
    const auto cursor = emulator.Cursor();
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->second, QuestionRow) << "the paste ended the line";
    emulator.Key("Enter");
    ASSERT_TRUE(AtMainMenu(emulator));
    ASSERT_TRUE(WaitForScreen(emulator, [&](const auto& lines) { return RowHas(lines, MainRows.Line(4), "(" + typed + "%)"); },
                              "the percentage stored"));

    // Saved with Ctrl+Y: the file holds both changes.
    emulator.Type("s");
    ASSERT_TRUE(WaitForScreen(emulator, [&](const auto& lines) { return RowHas(lines, QuestionRow, shown(YesNo)); },
                              "the save question"));
    emulator.Key("C-y");
    ASSERT_TRUE(WaitForScreen(
        emulator, [&](const auto& lines) { return RowHas(lines, QuestionRow, shown(Saved)); },
        "the save's message"));
    emulator.Key("Enter");
    ASSERT_TRUE(AtMainMenu(emulator));
    EXPECT_EQ(PositionInFile(SwitchPosition), 0);
    EXPECT_EQ(PositionInFile(PercentPosition), PercentPasted);

    // The exit: the shell's screen comes back with the program's exit code,
    // none of the program's screen stays, and the terminal's settings are
    // those from before.
    emulator.Type("0");
    ASSERT_TRUE(WaitForScreen(emulator, [&](const auto& lines) { return RowHas(lines, QuestionRow, shown(YesNo)); },
                              "the exit question"));
    emulator.Type("y");
    ASSERT_TRUE(WaitForScreen(emulator, [](const auto& lines) { return ScreenHas(lines, "exit code 0"); },
                              "the program's end"));
    ASSERT_TRUE(WaitForScreen(emulator, [&](const auto&) { return fs::exists(GameDirectory + "/termios-after"); },
                              "the shell after the program"));
    const auto after = emulator.Capture();
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(ScreenHas(*after, "[1].")) << "the menu stayed on the screen";
    EXPECT_FALSE(ReadFile(GameDirectory + "/termios-before").empty());
    ASSERT_TRUE(WaitForScreen(
        emulator,
        [&](const auto&) { return ReadFile(GameDirectory + "/termios-after") == ReadFile(GameDirectory + "/termios-before"); },
        "the terminal's settings as before the program"));
  }

};

TEST_F(Multiplexer, Tmux) {
  const auto tmux = FindOnPath("tmux");
  if (!tmux) GTEST_SKIP() << "tmux is not installed";
  MakeGameFile();
  // A server of the test's own, on a socket in its directory, with no
  // configuration but what the walk needs: no status line, so the pane is
  // the whole 80 x 24 window.
  const std::string config = Root + "/tmux.conf";
  std::ofstream(config) << "set -g status off\n";
  const std::vector<std::string> base = {*tmux, "-S", Root + "/tmux.sock", "-f", config};
  auto tmuxCommand = [&](std::vector<std::string> arguments) {
    std::vector<std::string> argv = base;
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunCommand(argv);
  };
  ::setenv("LANG", "C.UTF-8", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  const Outcome started = tmuxCommand({"new-session", "-d", "-s", "adjustor", "-x", std::to_string(MinimumColumns),
                                       "-y", std::to_string(MinimumRows), "-c", GameDirectory, "-e",
                                       "HOME=" + HomeDirectory, "-e", "XDG_CONFIG_HOME=", "-e",
                                       "XDG_RUNTIME_DIR=" + RuntimeDirectory, Script});
  ASSERT_EQ(started.Status, 0) << "tmux did not start";
  struct ServerEnd {
    std::function<void()> End;
    ~ServerEnd() { End(); }
  } serverEnd{[&] { tmuxCommand({"kill-server"}); }};

  Emulator emulator;
  emulator.Type = [&](const std::string& keys) { tmuxCommand({"send-keys", "-t", "adjustor", "-l", keys}); };
  emulator.Key = [&](const std::string& name) { tmuxCommand({"send-keys", "-t", "adjustor", name}); };
  emulator.Paste = [&](const std::string& text) {
    tmuxCommand({"set-buffer", "-b", "walk", text});
    tmuxCommand({"paste-buffer", "-p", "-b", "walk", "-t", "adjustor"});
  };
  emulator.Resize = [&](int columns, int rows) {
    tmuxCommand({"resize-window", "-t", "adjustor", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  };
  emulator.Capture = [&]() -> std::optional<std::vector<std::string>> {
    const Outcome captured = tmuxCommand({"capture-pane", "-p", "-t", "adjustor"});
    if (captured.Status != 0) return std::nullopt;
    return Lines(captured.Output);
  };
  emulator.Cursor = [&]() -> std::optional<std::pair<int, int>> {
    const Outcome shown = tmuxCommand({"display-message", "-p", "-t", "adjustor", "#{cursor_x} #{cursor_y}"});
    int column = -1, row = -1;
    if (shown.Status != 0 || !(std::istringstream(shown.Output) >> column >> row)) return std::nullopt;
    return std::make_pair(column, row);
  };

  ASSERT_NO_FATAL_FAILURE(Walk(emulator, std::to_string(PercentPasted) + "\n"));
  // The pane's modes as the program found them: main screen, cursor shown,
  // autowrap on, keypad in normal mode.
  const Outcome modes = tmuxCommand(
      {"display-message", "-p", "-t", "adjustor", "#{alternate_on} #{cursor_flag} #{wrap_flag} #{keypad_flag}"});
  EXPECT_EQ(modes.Output, "0 1 1 0\n");
}

TEST_F(Multiplexer, GnuScreen) {
  const auto screen = FindOnPath("screen");
  if (!screen) GTEST_SKIP() << "GNU screen is not installed";
  MakeGameFile();
  // A session directory of the test's own, no system-wide configuration,
  // and the alternate screen on (screen leaves the program's last screen up
  // after it ends without it).
  const std::string sessions = Root + "/screens";
  fs::create_directory(sessions);
  fs::permissions(sessions, fs::perms::owner_all);
  const std::string config = Root + "/screenrc";
  std::ofstream(config) << "startup_message off\naltscreen on\ndefutf8 on\nmsgwait 0\nmsgminwait 0\n";
  ::setenv("SCREENDIR", sessions.c_str(), 1);
  // The program's lock and .ini come from the test's own home, as in every run of the tests.
  ::setenv("HOME", HomeDirectory.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", "", 1);
  ::setenv("XDG_RUNTIME_DIR", RuntimeDirectory.c_str(), 1);
  ::setenv("SYSSCREENRC", "/dev/null", 1);
  ::setenv("LANG", "C.UTF-8", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  const std::string name = "adjustor";

  // screen's display is a terminal of the test: that is what a resize
  // changes.
  TestTerminal::Options options = RunOptions(GameDirectory);
  options.Argv = {*screen, "-c", config, "-S", name, "sh", "-c", Script};
  options.Rows = MinimumRows;
  options.Columns = MinimumColumns;
  options.Environment.emplace_back("SCREENDIR", sessions);
  options.Environment.emplace_back("SYSSCREENRC", "/dev/null");
  TestTerminal::Session& display = Start(options);
  auto screenCommand = [&](std::vector<std::string> arguments) {
    std::vector<std::string> argv = {*screen, "-S", name};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunCommand(argv);
  };
  struct SessionEnd {
    std::function<void()> End;
    ~SessionEnd() { End(); }
  } sessionEnd{[&] { screenCommand({"-X", "quit"}); }};

  Emulator emulator;
  emulator.Type = [&](const std::string& keys) { screenCommand({"-X", "stuff", keys}); };
  // What a terminal sends for these keys, as screen passes it on.
  emulator.Key = [&](const std::string& name) {
    emulator.Type(name == "M-y" ? std::string("\x1by") : name == "C-y" ? std::string("\x19") : std::string(Enter));
  };
  // screen 4 knows no bracketed paste: its paste arrives as typed keys, so
  // the pasted text carries no line end.
  emulator.Paste = [&](const std::string& text) {
    screenCommand({"-X", "register", "p", text});
    screenCommand({"-X", "paste", "p"});
  };
  emulator.Resize = [&](int columns, int rows) { display.Resize(rows, columns); };
  emulator.Shown = AsHardcopyShowsIt;
  // screen draws on the display as it goes; a display that is not read
  // fills up and holds screen back.
  auto drain = [&] { (void)display.WaitUntil([] { return true; }, "the display's output"); };
  int copies = 0;
  emulator.Capture = [&]() -> std::optional<std::vector<std::string>> {
    drain();
    // A new file each time: screen writes it after the command returned.
    const std::string file = Root + "/hardcopy-" + std::to_string(++copies);
    if (screenCommand({"-X", "hardcopy", file}).Status != 0) return std::nullopt;
    for (int attempt = 0; attempt < 100 && !fs::exists(file); ++attempt) std::this_thread::sleep_for(10ms);
    const std::string text = ReadFile(file);
    fs::remove(file);
    if (text.empty()) return std::nullopt;
    return HardcopyRows(text);
  };
  emulator.Cursor = [&]() -> std::optional<std::pair<int, int>> {
    // "(column,row)/(width,height)..." counted from 1.
    drain();
    const Outcome info = screenCommand({"-Q", "info"});
    int column = 0, row = 0;
    if (std::sscanf(info.Output.c_str(), "(%d,%d)", &column, &row) != 2) return std::nullopt;
    return std::make_pair(column - 1, row - 1);
  };

  // screen starts drawing once its display has been read from (and its
  // questions to the terminal answered): the program's menu there first.
  ASSERT_TRUE(display.WaitForCursor(MenuCursorColumn, MenuCursorRow));
  ASSERT_NO_FATAL_FAILURE(Walk(emulator, std::to_string(PercentPasted))) << display.Dump();
}

}  // namespace
}  // namespace AdjustorTest
