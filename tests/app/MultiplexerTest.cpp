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
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AdjustorSession.h"
#include "FileText.h"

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

const std::string SizeNotice = U8(u8"窗口太小");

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
  // Whether the emulator marks a paste (bracketed paste), so that the
  // program can tell it from typing.
  bool PasteIsBracketed = true;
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
  // Reads the display an X server names on its pipe (the read end, closed
  // here; the read blocks until the server is up) and makes it, with an
  // environment of the test's own, the one an emulator started now opens.
  // Empty when the server named none.
  std::string EnterXDisplay(int namedDisplay) {
    std::string display;
    for (char c; read(namedDisplay, &c, 1) == 1 && c != '\n';) display += c;
    close(namedDisplay);
    if (display.empty()) return display;
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    ::setenv("HOME", HomeDirectory.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", "", 1);
    ::setenv("XDG_RUNTIME_DIR", RuntimeDirectory.c_str(), 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    for (const char* outer : {"TMUX", "STY", "VTE_VERSION", "TERM_PROGRAM", "XTERM_VERSION"}) ::unsetenv(outer);
    return display;
  }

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

  // From the main menu, the exit: the shell's line lands on the top row and
  // nothing of the program's screen stays.
  void ExitLeavesACleanScreen(const Emulator& emulator) {
    ASSERT_TRUE(AtMainMenu(emulator));
    emulator.Type("0");
    ASSERT_TRUE(WaitForScreen(emulator, [&](const auto& lines) { return RowHas(lines, QuestionRow, emulator.Shown(YesNo)); },
                              "the exit question"));
    emulator.Type("y");
    ASSERT_TRUE(WaitForScreen(emulator, [](const auto& lines) { return ScreenHas(lines, "exit code 0"); },
                              "the program's end"));
    const auto after = emulator.Capture();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(RowOf(*after, 0), "exit code 0");
    for (std::size_t row = 1; row < after->size(); ++row) EXPECT_EQ((*after)[row], "") << "row " << row;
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

    // A paste at a yes/no question. Where it is bracketed it is dropped and
    // the question waits on (Esc then leaves it, switch 1 still on); where it
    // is not (GNU screen 4), it arrives as typed keys and answers the
    // question as typing would: the pasted "n" turns switch 1 off, and its
    // line end does nothing at the menu. Switch 1 is turned on again there.
    emulator.Type("1");
    ASSERT_TRUE(WaitForScreen(emulator, [&](const auto& lines) { return RowHas(lines, QuestionRow, shown(YesNo)); },
                              "the switch's question again"));
    emulator.Paste("n\r");
    if (emulator.PasteIsBracketed) emulator.Key("Escape");
    const std::string pasted = emulator.PasteIsBracketed ? U8(u8"(是)") : U8(u8"(否)");
    ASSERT_TRUE(AtMainMenu(emulator));
    ASSERT_TRUE(WaitForScreen(
        emulator,
        [&](const auto& lines) { return RowHas(lines, MainRows.Line(1), shown(pasted)) && RowOf(lines, QuestionRow).empty(); },
        "switch 1 after the paste"));
    if (!emulator.PasteIsBracketed) {
      emulator.Type("1");
      ASSERT_TRUE(WaitForScreen(emulator, [&](const auto& lines) { return RowHas(lines, QuestionRow, shown(YesNo)); },
                                "the switch's question once more"));
      emulator.Key("M-y");
      ASSERT_TRUE(AtMainMenu(emulator));
      ASSERT_TRUE(WaitForScreen(emulator, [&](const auto& lines) { return RowHas(lines, MainRows.Line(1), shown(U8(u8"(是)"))); },
                                "switch 1 on again"));
    }

    // Narrower than the screens: the size notice; back to 80 x 24: the menu
    // again, as it was.
    emulator.Resize(MinimumColumns - 1, MinimumRows);
    // The columns needed, as a number of its own (the emulators' copies of
    // the screen differ in how they give the Chinese around it).
    const std::string needed = " " + std::to_string(MinimumColumns) + " ";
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
        emulator, [&](const auto& lines) { return RowHas(lines, QuestionRow, shown(PercentQuestion)); },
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
        emulator, [&](const auto& lines) { return RowHas(lines, QuestionRow, shown(SaveSucceeded)); },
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

// A tmux server of the test's own, on a socket in its directory, with no
// configuration but what a test needs: no status line, so the pane is the
// whole 80 x 24 window. Its one pane runs command; the server ends with it.
class TmuxServer {
 public:
  TmuxServer(const std::string& tmux, const std::string& root, const std::string& directory,
             const std::vector<std::pair<std::string, std::string>>& environment, const std::string& command,
             const std::string& configuration = {}) {
    const std::string config = root + "/tmux.conf";
    std::ofstream(config) << "set -g status off\n" << configuration;
    base_ = {tmux, "-S", root + "/tmux.sock", "-f", config};
    std::vector<std::string> start = {"new-session", "-d", "-s", "adjustor", "-x", std::to_string(MinimumColumns),
                                      "-y", std::to_string(MinimumRows), "-c", directory};
    for (const auto& [name, value] : environment) {
      start.push_back("-e");
      start.push_back(name + "=" + value);
    }
    start.push_back(command);
    started_ = Run(start).Status == 0;
  }
  ~TmuxServer() { Run({"kill-server"}); }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  bool Started() const { return started_; }

  Outcome Run(std::vector<std::string> arguments) const {
    std::vector<std::string> argv = base_;
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunCommand(argv);
  }

  // A format of the pane (display-message -p), without its line end.
  std::string Format(const std::string& format) const {
    std::string shown = Run({"display-message", "-p", "-t", "adjustor", format}).Output;
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    return shown;
  }

  Emulator Driver() const {
    Emulator emulator;
    emulator.Type = [this](const std::string& keys) { Run({"send-keys", "-t", "adjustor", "-l", keys}); };
    emulator.Key = [this](const std::string& name) { Run({"send-keys", "-t", "adjustor", name}); };
    emulator.Paste = [this](const std::string& text) {
      Run({"set-buffer", "-b", "walk", text});
      Run({"paste-buffer", "-p", "-b", "walk", "-t", "adjustor"});
    };
    emulator.Resize = [this](int columns, int rows) {
      Run({"resize-window", "-t", "adjustor", "-x", std::to_string(columns), "-y", std::to_string(rows)});
    };
    emulator.Capture = [this]() -> std::optional<std::vector<std::string>> {
      const Outcome captured = Run({"capture-pane", "-p", "-t", "adjustor"});
      if (captured.Status != 0) return std::nullopt;
      return Lines(captured.Output);
    };
    emulator.Cursor = [this]() -> std::optional<std::pair<int, int>> {
      int column = -1, row = -1;
      if (!(std::istringstream(Format("#{cursor_x} #{cursor_y}")) >> column >> row)) return std::nullopt;
      return std::make_pair(column, row);
    };
    return emulator;
  }

 private:
  std::vector<std::string> base_;
  bool started_ = false;
};

TEST_F(Multiplexer, Tmux) {
  const auto tmux = FindOnPath("tmux");
  if (!tmux) GTEST_SKIP() << "tmux is not installed";
  MakeGameFile();
  ::setenv("LANG", "C.UTF-8", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  const TmuxServer server(*tmux, Root, GameDirectory, {{"HOME", HomeDirectory}, {"XDG_CONFIG_HOME", ""}, {"XDG_RUNTIME_DIR", RuntimeDirectory}},
                          Script);
  ASSERT_TRUE(server.Started()) << "tmux did not start";
  const Emulator emulator = server.Driver();
  ASSERT_NO_FATAL_FAILURE(Walk(emulator, std::to_string(PercentPasted) + "\n"));
  // The pane's modes as the program found them: main screen, cursor shown,
  // autowrap on, keypad in normal mode.
  EXPECT_EQ(server.Format("#{alternate_on} #{cursor_flag} #{wrap_flag} #{keypad_flag}"), "0 1 1 0");
}

// The program as a job of a real interactive shell in tmux, the way a user
// suspends and resumes it.
const std::string Prompt = "jobs$";

// The shell's last prompt line, without the prompt: what is typed after it.
std::optional<std::string> TypedAtPrompt(const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->compare(0, Prompt.size(), Prompt) != 0) continue;
    return line->size() > Prompt.size() + 1 ? line->substr(Prompt.size() + 1) : std::string();
  }
  return std::nullopt;
}

int Prompts(const std::vector<std::string>& lines) {
  int count = 0;
  for (const std::string& line : lines) count += line.compare(0, Prompt.size(), Prompt) == 0;
  return count;
}

int Occurrences(const std::vector<std::string>& lines, const std::string& text) {
  int count = 0;
  for (const std::string& line : lines) count += line.find(text) != std::string::npos;
  return count;
}

// A process of the program running in directory, by its process id.
std::optional<pid_t> ProgramIn(const std::string& directory) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    if (fs::read_symlink(entry.path() / "cwd", error) != directory || error) continue;
    std::string command = ReadFile(entry.path() / "comm");
    if (command == "tervas-adjustor\n") return static_cast<pid_t>(std::stoi(name));
  }
  return std::nullopt;
}

struct JobShell {
  const char* Name;
  std::string Command;  // run by tmux: an interactive shell with job control
};

// Each reads its start-up file shellrc (which sets the prompt), bash by
// option, dash through ENV.
const JobShell Shells[] = {
    {"bash", "exec bash --noprofile --rcfile ../shellrc -i"},
    {"dash", "exec dash -i"},
};

void PrintTo(const JobShell& shell, std::ostream* out) { *out << shell.Name; }

class ShellJob : public Multiplexer {
 protected:
  // Starts the shell of the test in tmux at its first prompt, with the
  // terminal's settings saved in stty-before by the shell itself.
  void StartShell(const JobShell& shell) {
    const auto tmux = FindOnPath("tmux");
    if (!tmux) GTEST_SKIP() << "tmux is not installed";
    if (!FindOnPath(shell.Name)) GTEST_SKIP() << shell.Name << " is not installed";
    MakeGameFile();
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::ofstream(Root + "/shellrc") << "PS1='" << Prompt << " '\n";
    server_ = std::make_unique<TmuxServer>(*tmux, Root, GameDirectory,
                                           std::vector<std::pair<std::string, std::string>>{
                                               {"HOME", HomeDirectory}, {"XDG_CONFIG_HOME", ""},
                                               {"XDG_RUNTIME_DIR", RuntimeDirectory},
                                               {"ENV", Root + "/shellrc"}, {"HISTFILE", "/dev/null"}},
                                           shell.Command);
    ASSERT_TRUE(server_->Started()) << "tmux did not start";
    emulator_ = server_->Driver();
    ASSERT_TRUE(WaitForScreen(emulator_, [](const auto& lines) { return TypedAtPrompt(lines) == ""; }, "the prompt"));
    RunAtPrompt("stty -a > stty-before");
    ASSERT_TRUE(WaitForScreen(emulator_, [&](const auto&) { return !ReadFile(GameDirectory + "/stty-before").empty(); },
                              "the settings before"));
  }

  // Types a command line and Enter at the prompt.
  void RunAtPrompt(const std::string& line) {
    emulator_.Type(line);
    emulator_.Key("Enter");
  }

  // The program in the foreground at its main menu, whole, in its session.
  testing::AssertionResult AtWholeMainMenu() {
    RETURN_IF_FAILED(AtMainMenu(emulator_));
    const std::vector<std::string> menu = DefaultMainMenu();
    return WaitForScreen(
        emulator_,
        [&](const auto& lines) {
          for (std::size_t i = 0; i < menu.size(); ++i) {
            if (RowOf(lines, MainRows.Title + static_cast<int>(i)) != menu[i]) return false;
          }
          return server_->Format("#{alternate_on}") == "1";
        },
        "the whole main menu on the alternate screen");
  }

  // Back at the shell's prompt, on the main screen, with after on the screen.
  testing::AssertionResult AtPromptAfter(const std::string& after) {
    return WaitForScreen(
        emulator_,
        [&](const auto& lines) {
          return ScreenHas(lines, after) && TypedAtPrompt(lines) == "" && server_->Format("#{alternate_on}") == "0";
        },
        "the prompt after \"" + after + "\"");
  }

  std::unique_ptr<TmuxServer> server_;
  Emulator emulator_;
};

// How the user brings the stopped program back.
enum class Resume { Fg, BgThenFgTypedKeyByKey, BgThenFgInOneBurst };

void PrintTo(Resume resume, std::ostream* out) {
  *out << (resume == Resume::Fg ? "fg" : resume == Resume::BgThenFgTypedKeyByKey ? "bg, fg key by key" : "bg, fg at once");
}

class ShellResume : public ShellJob, public testing::WithParamInterface<std::tuple<JobShell, Resume>> {};

// Stopped with Ctrl+Z and resumed by any of the ways a shell user has, the
// program comes back with its whole screen, reads the next key in its own
// mode (a key acts without Enter), and at its end the terminal's settings are
// those from before.
TEST_P(ShellResume, ComesBackAndGivesTheTerminalBack) {
  const auto& [shell, resume] = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartShell(shell));
  if (IsSkipped()) return;
  RunAtPrompt("./tervas-adjustor");
  ASSERT_TRUE(AtWholeMainMenu());
  emulator_.Key("C-z");
  ASSERT_TRUE(AtPromptAfter("Stopped"));
  switch (resume) {
    case Resume::Fg:
      RunAtPrompt("fg");
      break;
    case Resume::BgThenFgTypedKeyByKey: {
      // Each key shows at the shell's prompt: while the program runs in the
      // background it takes none of them.
      const int before = Prompts(*emulator_.Capture());
      RunAtPrompt("bg");
      ASSERT_TRUE(WaitForScreen(
          emulator_, [&](const auto& lines) { return Prompts(lines) > before && TypedAtPrompt(lines) == ""; },
          "the prompt after bg"));
      ASSERT_EQ(server_->Format("#{alternate_on}"), "0");
      // A line the shell runs, at whose end it reports any job that stopped
      // meanwhile: a program that read the keys meant for the shell would
      // have been stopped for it ("Stopped (tty input)").
      RunAtPrompt(":");
      ASSERT_TRUE(WaitForScreen(
          emulator_, [&](const auto& lines) { return Prompts(lines) > before + 1 && TypedAtPrompt(lines) == ""; },
          "the prompt after :"));
      for (const std::string typed : {"f", "fg"}) {
        emulator_.Type(typed.substr(typed.size() - 1));
        ASSERT_TRUE(WaitForScreen(emulator_, [&](const auto& lines) { return TypedAtPrompt(lines) == typed; },
                                  "\"" + typed + "\" at the prompt"));
      }
      EXPECT_EQ(Occurrences(*emulator_.Capture(), "Stopped"), 1) << "the program read in the background";
      emulator_.Key("Enter");
      break;
    }
    case Resume::BgThenFgInOneBurst:
      server_->Run({"send-keys", "-t", "adjustor", "bg", "Enter", "fg", "Enter"});
      break;
  }
  ASSERT_TRUE(AtWholeMainMenu());
  emulator_.Type("1");
  ASSERT_TRUE(WaitForScreen(emulator_, [&](const auto& lines) { return RowHas(lines, QuestionRow, YesNo); },
                            "the switch's question"));
  emulator_.Key("Escape");
  ASSERT_TRUE(AtMainMenu(emulator_));
  emulator_.Type("0");
  ASSERT_TRUE(WaitForScreen(emulator_, [&](const auto& lines) { return RowHas(lines, QuestionRow, YesNo); },
                            "the exit question"));
  emulator_.Type("y");
  ASSERT_TRUE(AtPromptAfter("fg"));
  RunAtPrompt("echo \"exit code $?\"; stty -a > stty-after");
  ASSERT_TRUE(AtPromptAfter("exit code 0"));
  ASSERT_TRUE(WaitForScreen(
      emulator_,
      [&](const auto&) { return ReadFile(GameDirectory + "/stty-after") == ReadFile(GameDirectory + "/stty-before"); },
      "the terminal's settings as before the program"));
}

INSTANTIATE_TEST_SUITE_P(
    Shells, ShellResume,
    testing::Combine(testing::ValuesIn(Shells),
                     testing::Values(Resume::Fg, Resume::BgThenFgTypedKeyByKey, Resume::BgThenFgInOneBurst)),
    [](const auto& info) {
      const Resume resume = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).Name) +
             (resume == Resume::Fg ? "_Fg" : resume == Resume::BgThenFgTypedKeyByKey ? "_BgFgKeyByKey" : "_BgFgBurst");
    });

class ShellKill : public ShellJob, public testing::WithParamInterface<JobShell> {};

// Stopped by a signal that cannot be caught, the program cannot give the
// terminal back; ended then with "kill %1" from the shell (which owns the
// terminal by then), it writes nothing more to it: the shell's screen stays
// as the shell left it, on the alternate screen.
TEST_P(ShellKill, AStoppedRunEndsWithoutWriting) {
  ASSERT_NO_FATAL_FAILURE(StartShell(GetParam()));
  if (IsSkipped()) return;
  RunAtPrompt("./tervas-adjustor");
  ASSERT_TRUE(AtWholeMainMenu());
  const auto program = ProgramIn(GameDirectory);
  ASSERT_TRUE(program.has_value());
  ASSERT_EQ(kill(*program, SIGSTOP), 0);
  ASSERT_TRUE(WaitForScreen(emulator_, [](const auto& lines) { return ScreenHas(lines, "Stopped"); },
                            "the shell's notice of the stop"));
  // From here on, everything written to the pane is kept.
  const std::string written = Root + "/written";
  server_->Run({"pipe-pane", "-t", "adjustor", "cat > '" + written + "'"});
  // bash continues the job it sends SIGTERM to; dash needs to be told. The
  // lines end with Ctrl+J: dash leaves the terminal in the program's modes,
  // where Enter gives no line end.
  emulator_.Type(std::string(GetParam().Name) == "dash" ? "kill %1; kill -CONT %1" : "kill %1");
  emulator_.Key("C-j");
  ASSERT_TRUE(WaitForScreen(emulator_, [&](const auto&) { return !ProgramIn(GameDirectory).has_value(); },
                            "the end of the program"));
  // The program wrote whatever it wrote before it ended, so before the
  // shell's answer to the next line.
  emulator_.Type("echo $((6 * 7)) was the answer");
  emulator_.Key("C-j");
  ASSERT_TRUE(WaitForScreen(emulator_, [&](const auto&) { return ReadFile(written).find("42 was the answer") != std::string::npos; },
                            "the shell's answer in the pane's output"));
  const std::string output = ReadFile(written);
  for (const std::string programs : {"\x1b[?1049l", "\x1b[2J", "\x1b[?7;25;1036;2004r", "\x1b[0m"}) {
    EXPECT_EQ(output.find(programs), std::string::npos) << testing::PrintToString(output);
  }
  EXPECT_EQ(server_->Format("#{alternate_on}"), "1") << "the alternate screen was left";
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellKill, testing::ValuesIn(Shells),
                         [](const auto& info) { return std::string(info.param.Name); });

// A seeded job-control soak in real shells: about 40 random steps of what a
// user of a shell does to a full-screen program (keys, typed numbers,
// pastes with line ends and with the bytes of Ctrl+C, Ctrl+Z and Ctrl+\,
// Ctrl+Z then fg, Ctrl+Z bg fg, kill -STOP and -CONT from outside then fg,
// kill -STOP then fg, resizes while running and while stopped, Ctrl+L), and
// after each step the invariants: in the foreground the pane's terminal has
// the program's settings; the screen is what a fresh paint at the pane's
// size shows; no paste answered a question (Main.exe changes only by a
// typed Y at the save question); in the background the program sleeps; and
// after its exit the terminal's settings are those from before.
// ADJUSTOR_JOB_SOAK_SEED repeats a run ("random" draws one); a failure
// prints the seed and the steps so far.
class JobSoak : public ShellJob, public testing::WithParamInterface<JobShell> {
 protected:
  // What the main menu shows of the program's state: switch 1 and the
  // percentage, as their rows print them.
  struct Model {
    bool Switch1 = false;
    int Percent = 20;
  };

  static std::string Replace(std::string row, const std::string& from, const std::string& to) {
    const std::size_t at = row.find(from);
    if (at != std::string::npos) row.replace(at, from.size(), to);
    return row;
  }

  // The screen a fresh paint of the main menu shows at columns x rows: the
  // first paint of the run at 80 x 24 with the model's values; below the
  // least size, the size notice naming both sizes.
  std::vector<std::string> FreshPaint(int columns, int rows) const {
    std::vector<std::string> expected(static_cast<std::size_t>(rows));
    if (columns < MinimumColumns || rows < MinimumRows) return expected;  // compared apart: NoticeShown
    for (int row = 0; row < rows && row < static_cast<int>(reference_.size()); ++row) {
      expected[static_cast<std::size_t>(row)] = reference_[static_cast<std::size_t>(row)];
    }
    std::string& line1 = expected[static_cast<std::size_t>(MainRows.Line(1))];
    line1 = Replace(line1, U8(u8"(否)"), model_.Switch1 ? U8(u8"(是)") : U8(u8"(否)"));
    std::string& line4 = expected[static_cast<std::size_t>(MainRows.Line(4))];
    line4 = Replace(line4, "(20%)", "(" + std::to_string(model_.Percent) + "%)");
    return expected;
  }

  static bool NoticeShown(const std::vector<std::string>& lines, int columns, int rows) {
    if (!RowHas(lines, 0, SizeNotice) || !RowHas(lines, 0, U8(u8"80 列、24 行"))) return false;
    if (!RowHas(lines, 1, std::to_string(columns) + U8(u8" 列、") + std::to_string(rows) + U8(u8" 行"))) return false;
    for (std::size_t row = 2; row < lines.size(); ++row) {
      if (!lines[row].empty()) return false;
    }
    return true;
  }

  // The program's state letter in /proc (R running, S sleeping, T stopped).
  char State() const {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid_) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
  }

  termios PaneSettings() const {
    termios now{};
    const int fd = open(paneTty_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      tcgetattr(fd, &now);
      close(fd);
    }
    return now;
  }

  bool ProgramsSettings() const { return (PaneSettings().c_lflag & (ICANON | ECHO | ISIG)) == 0; }

  // The invariants of the program in the foreground at its main menu.
  testing::AssertionResult InForegroundAsPainted() {
    const auto expected = FreshPaint(columns_, rows_);
    const bool small = columns_ < MinimumColumns || rows_ < MinimumRows;
    RETURN_IF_FAILED(WaitForScreen(
        emulator_,
        [&](const auto& lines) {
          if (State() == 'T' || !ProgramsSettings() || server_->Format("#{alternate_on}") != "1") return false;
          if (small) return NoticeShown(lines, columns_, rows_);
          if (lines != expected) return false;
          return emulator_.Cursor() == std::make_pair(MenuCursorColumn, MenuCursorRow);
        },
        "a fresh paint at " + std::to_string(columns_) + " x " + std::to_string(rows_) +
            " in the program's settings"));
    if (GameBytes() != savedBytes_) return testing::AssertionFailure() << "Main.exe changed without a typed Y";
    return testing::AssertionSuccess();
  }

  // What is typed at the shell's prompt on the cursor's row, up to the
  // cursor: a shell's line after a stop the program could not see is
  // written over the program's screen, whose rest stays to the right.
  std::optional<std::string> TypedAtCursor(const std::vector<std::string>& lines) const {
    const auto cursor = emulator_.Cursor();
    if (!cursor) return std::nullopt;
    const std::string row = RowOf(lines, cursor->second);
    const std::size_t start = Prompt.size() + 1;
    if (row.compare(0, Prompt.size(), Prompt) != 0 || cursor->first < static_cast<int>(start)) return std::nullopt;
    std::string typed = row.size() > start ? row.substr(start, static_cast<std::size_t>(cursor->first) - start) : "";
    return typed;
  }

  testing::AssertionResult AtShellPrompt() {
    return WaitForScreen(emulator_, [&](const auto& lines) { return TypedAtCursor(lines) == ""; }, "the shell's prompt");
  }

  // Types a command at the shell's prompt, waits until it shows, and runs it.
  // dash leaves the terminal in the settings of a job it could not see stop
  // (kill -STOP): there a line is typed blind and ended with Ctrl+J, as
  // Enter gives no line end then.
  testing::AssertionResult Command(const std::string& line) {
    if ((PaneSettings().c_lflag & ECHO) == 0) {
      emulator_.Type(line);
      emulator_.Key("C-j");
      return testing::AssertionSuccess();
    }
    emulator_.Type(line);
    RETURN_IF_FAILED(WaitForScreen(emulator_, [&](const auto& lines) { return TypedAtCursor(lines) == line; },
                                   "\"" + line + "\" at the prompt"));
    emulator_.Key("Enter");
    return testing::AssertionSuccess();
  }

  testing::AssertionResult Stopped() {
    RETURN_IF_FAILED(WaitForScreen(emulator_, [&](const auto&) { return State() == 'T'; }, "the program stopped"));
    return AtShellPrompt();
  }

  // Away from the foreground the program sleeps: one look of ten finds it
  // so, where a program that spins would be found running every time.
  testing::AssertionResult SleepsInTheBackground() {
    for (int look = 0; look < 10; ++look) {
      const char state = State();
      if (state == 'S' || state == 'T') return testing::AssertionSuccess();
      std::this_thread::sleep_for(10ms);
    }
    return testing::AssertionFailure() << "the program ran in the background";
  }

  void Resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    emulator_.Resize(columns, rows);
  }

  // Keys are read only at the least size or more.
  void EnsureLeastSize() {
    if (columns_ < MinimumColumns || rows_ < MinimumRows) Resize(MinimumColumns, MinimumRows);
  }

  testing::AssertionResult AtQuestion() {
    return WaitForScreen(emulator_, [&](const auto& lines) { return RowHas(lines, QuestionRow, YesNo); }, "a question");
  }

  // The steps; each ends with the program in the foreground at its menu.
  testing::AssertionResult Step(int kind, std::mt19937& random, std::string& name) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::pair<int, int> sizes[] = {{80, 24}, {79, 24}, {80, 23}, {70, 20}, {100, 30}, {90, 26}};
    switch (kind) {
      case 0: {  // a menu key: switch 1 answered by a typed Y or N
        EnsureLeastSize();
        const bool yes = pick(2) == 0;
        name = std::string("switch 1 typed ") + (yes ? "y" : "n");
        RETURN_IF_FAILED(InForegroundAsPainted());
        emulator_.Type("1");
        RETURN_IF_FAILED(AtQuestion());
        emulator_.Type(yes ? "y" : "n");
        model_.Switch1 = yes;
        break;
      }
      case 1: {  // a number typed at a prompt
        EnsureLeastSize();
        const int percent = 10 + pick(80);
        name = "percentage typed " + std::to_string(percent);
        RETURN_IF_FAILED(InForegroundAsPainted());
        emulator_.Type("4");
        RETURN_IF_FAILED(WaitForScreen(emulator_, [&](const auto& lines) { return RowHas(lines, QuestionRow, PercentQuestion); },
                                       "the percentage prompt"));
        emulator_.Type(std::to_string(percent));
        emulator_.Key("Enter");
        model_.Percent = percent;
        break;
      }
      case 2:
      case 3: {  // a paste with a line end, or with the signal keys' bytes, at the menu or a question
        EnsureLeastSize();
        const std::string text = kind == 2 ? "y\r1\ry\r" : "\x03y\x1a\r\x1c";
        const int where = pick(3);
        name = std::string(kind == 2 ? "paste with line ends" : "paste with Ctrl+C, Ctrl+Z, Ctrl+\\") +
               (where == 0 ? " at the menu" : where == 1 ? " at the save question" : " at the exit question");
        RETURN_IF_FAILED(InForegroundAsPainted());
        if (where > 0) {
          emulator_.Type(where == 1 ? "s" : "0");
          RETURN_IF_FAILED(AtQuestion());
        }
        emulator_.Paste(text);
        if (where > 0) emulator_.Key("Escape");
        break;
      }
      case 4:
      case 5: {  // Ctrl+Z, then fg; or bg, then fg
        EnsureLeastSize();
        name = kind == 4 ? "Ctrl+Z, fg" : "Ctrl+Z, bg, fg";
        RETURN_IF_FAILED(InForegroundAsPainted());
        emulator_.Key("C-z");
        RETURN_IF_FAILED(Stopped());
        if (kind == 5) {
          RETURN_IF_FAILED(Command("bg"));
          RETURN_IF_FAILED(WaitForScreen(emulator_, [&](const auto& lines) { return State() != 'T' && TypedAtCursor(lines) == ""; },
                                         "the program running in the background"));
          RETURN_IF_FAILED(SleepsInTheBackground());
        }
        RETURN_IF_FAILED(Command("fg"));
        break;
      }
      case 6:
      case 7: {  // kill -STOP from outside; -CONT from outside too; then fg
        name = kind == 6 ? "kill -STOP, kill -CONT, fg" : "kill -STOP, fg";
        if (kill(pid_, SIGSTOP) != 0) return testing::AssertionFailure() << "kill -STOP failed";
        RETURN_IF_FAILED(Stopped());
        if (kind == 6) {
          if (kill(pid_, SIGCONT) != 0) return testing::AssertionFailure() << "kill -CONT failed";
          RETURN_IF_FAILED(WaitForScreen(emulator_, [&](const auto&) { return State() != 'T'; }, "the program continued"));
          RETURN_IF_FAILED(SleepsInTheBackground());
        }
        RETURN_IF_FAILED(Command("fg"));
        break;
      }
      case 8: {  // a resize while running
        const auto [columns, rows] = sizes[pick(6)];
        name = "resize to " + std::to_string(columns) + " x " + std::to_string(rows);
        Resize(columns, rows);
        break;
      }
      case 9: {  // a resize while stopped (Ctrl+Z or kill -STOP)
        const bool ctrlZ = pick(2) == 0;
        const auto [columns, rows] = sizes[pick(6)];
        name = std::string(ctrlZ ? "Ctrl+Z" : "kill -STOP") + ", resize to " + std::to_string(columns) + " x " +
               std::to_string(rows) + ", fg";
        if (ctrlZ) {
          emulator_.Key("C-z");
        } else if (kill(pid_, SIGSTOP) != 0) {
          return testing::AssertionFailure() << "kill -STOP failed";
        }
        RETURN_IF_FAILED(Stopped());
        Resize(columns, rows);
        RETURN_IF_FAILED(Command("fg"));
        break;
      }
      case 10: {  // Ctrl+L
        name = "Ctrl+L";
        emulator_.Key("C-l");
        break;
      }
      default: {  // a save answered with a typed Y
        EnsureLeastSize();
        name = "save typed y";
        RETURN_IF_FAILED(InForegroundAsPainted());
        emulator_.Type("s");
        RETURN_IF_FAILED(AtQuestion());
        emulator_.Type("y");
        RETURN_IF_FAILED(WaitForScreen(emulator_, [&](const auto& lines) { return RowHas(lines, QuestionRow, SaveSucceeded); },
                                       "the save's message"));
        savedBytes_ = GameBytes();
        emulator_.Key("Enter");
        break;
      }
    }
    return InForegroundAsPainted();
  }

  static unsigned SeedOfRun() {
    const char* given = std::getenv("ADJUSTOR_JOB_SOAK_SEED");
    if (given == nullptr || *given == '\0') return 20261214;  // a fixed seed by default, so CI does not depend on luck
    if (std::string(given) == "random") return std::random_device{}();
    return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  }

  pid_t pid_ = -1;
  std::string paneTty_;
  int columns_ = MinimumColumns, rows_ = MinimumRows;
  std::vector<std::string> reference_;
  Model model_;
  std::vector<std::uint8_t> savedBytes_;
};

TEST_P(JobSoak, EveryStepKeepsTheInvariants) {
  ASSERT_NO_FATAL_FAILURE(StartShell(GetParam()));
  if (IsSkipped()) return;
  savedBytes_ = GameBytes();
  paneTty_ = server_->Format("#{pane_tty}");
  RunAtPrompt("./tervas-adjustor");
  ASSERT_TRUE(AtWholeMainMenu());
  const auto program = ProgramIn(GameDirectory);
  ASSERT_TRUE(program.has_value());
  pid_ = *program;
  reference_ = *emulator_.Capture();
  const unsigned seed = SeedOfRun();
  std::mt19937 random(seed);
  // Every kind of step three times, and a few more drawn at random, in a
  // random order: each run covers every kind, whatever its seed.
  constexpr int Kinds = 12, EachKind = 3, Extra = 4;
  std::vector<int> kinds;
  for (int kind = 0; kind < Kinds; ++kind) kinds.insert(kinds.end(), EachKind, kind);
  for (int i = 0; i < Extra; ++i) kinds.push_back(static_cast<int>(random() % Kinds));
  std::shuffle(kinds.begin(), kinds.end(), random);
  std::vector<std::string> steps;
  const auto report = [&] {
    std::string said = "seed " + std::to_string(seed) + " (ADJUSTOR_JOB_SOAK_SEED), steps:";
    for (std::size_t i = 0; i < steps.size(); ++i) said += "\n  " + std::to_string(i + 1) + ". " + steps[i];
    return said;
  };
  for (const int kind : kinds) {
    std::string name;
    const testing::AssertionResult kept = Step(kind, random, name);
    steps.push_back(name);
    ASSERT_TRUE(kept) << report();
  }
  std::cout << report() << std::endl;
  // Back at the size of the start, which stty -a shows too.
  Resize(MinimumColumns, MinimumRows);
  ASSERT_TRUE(InForegroundAsPainted()) << report();
  emulator_.Type("0");
  ASSERT_TRUE(AtQuestion()) << report();
  emulator_.Type("y");
  ASSERT_TRUE(WaitForScreen(emulator_, [&](const auto&) { return !ProgramIn(GameDirectory).has_value(); }, "the program's end"))
      << report();
  ASSERT_TRUE(AtShellPrompt()) << report();
  RunAtPrompt("stty -a > stty-after");
  ASSERT_TRUE(WaitForScreen(
      emulator_,
      [&](const auto&) { return ReadFile(GameDirectory + "/stty-after") == ReadFile(GameDirectory + "/stty-before"); },
      "the terminal's settings as before the program"))
      << report();
  EXPECT_EQ(GameBytes(), savedBytes_) << report();
}

INSTANTIATE_TEST_SUITE_P(Shells, JobSoak, testing::ValuesIn(Shells),
                         [](const auto& info) { return std::string(info.param.Name); });

// GNU screen with the program under sh, screen's display a terminal of the
// test (that is what a resize changes), its session directory the test's own,
// no system-wide configuration, and the settings of screenrc.
class GnuScreen : public Multiplexer {
 protected:
  void TearDown() override {
    if (!screen_.empty()) RunCommand({screen_, "-S", Name, "-X", "quit"});
    Multiplexer::TearDown();
  }

  // Starts screen running command; skips the test when screen is not
  // installed.
  void StartScreen(const std::string& screenrc, const std::string& command) {
    const auto screen = FindOnPath("screen");
    if (!screen) GTEST_SKIP() << "GNU screen is not installed";
    MakeGameFile();
    const std::string sessions = Root + "/screens";
    fs::create_directory(sessions);
    fs::permissions(sessions, fs::perms::owner_all);
    const std::string config = Root + "/screenrc";
    std::ofstream(config) << "startup_message off\ndefutf8 on\nmsgwait 0\nmsgminwait 0\n" << screenrc;
    ::setenv("SCREENDIR", sessions.c_str(), 1);
    // The program's lock and .ini come from the test's own home, as in every run of the tests.
    ::setenv("HOME", HomeDirectory.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", "", 1);
    ::setenv("XDG_RUNTIME_DIR", RuntimeDirectory.c_str(), 1);
    ::setenv("SYSSCREENRC", "/dev/null", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    TestTerminal::Options options = RunOptions(GameDirectory);
    options.Argv = {*screen, "-c", config, "-S", Name, "sh", "-c", command};
    options.Rows = MinimumRows;
    options.Columns = MinimumColumns;
    options.Environment.emplace_back("SCREENDIR", sessions);
    options.Environment.emplace_back("SYSSCREENRC", "/dev/null");
    display_ = &Start(options);
    screen_ = *screen;

    emulator_.Type = [this](const std::string& keys) { ScreenCommand({"-X", "stuff", keys}); };
    // What a terminal sends for these keys, as screen passes it on.
    emulator_.Key = [this](const std::string& name) {
      emulator_.Type(name == "M-y"      ? std::string("\x1by")
                     : name == "C-y"    ? std::string("\x19")
                     : name == "Escape" ? std::string(Esc)
                                        : std::string(Enter));
    };
    // screen 4 knows no bracketed paste: its paste arrives as typed keys.
    emulator_.PasteIsBracketed = false;
    emulator_.Paste = [this](const std::string& text) {
      ScreenCommand({"-X", "register", "p", text});
      ScreenCommand({"-X", "paste", "p"});
    };
    emulator_.Resize = [this](int columns, int rows) { display_->Resize(rows, columns); };
    emulator_.Shown = AsHardcopyShowsIt;
    emulator_.Capture = [this]() -> std::optional<std::vector<std::string>> {
      Drain();
      // A new file each time: screen writes it after the command returned.
      const std::string file = Root + "/hardcopy-" + std::to_string(++copies_);
      if (ScreenCommand({"-X", "hardcopy", file}).Status != 0) return std::nullopt;
      for (int attempt = 0; attempt < 100 && !fs::exists(file); ++attempt) std::this_thread::sleep_for(10ms);
      const std::string text = ReadFile(file);
      fs::remove(file);
      if (text.empty()) return std::nullopt;
      return HardcopyRows(text);
    };
    emulator_.Cursor = [this]() -> std::optional<std::pair<int, int>> {
      // "(column,row)/(width,height)..." counted from 1.
      Drain();
      const Outcome info = ScreenCommand({"-Q", "info"});
      int column = 0, row = 0;
      if (std::sscanf(info.Output.c_str(), "(%d,%d)", &column, &row) != 2) return std::nullopt;
      return std::make_pair(column - 1, row - 1);
    };
  }

  Outcome ScreenCommand(std::vector<std::string> arguments) {
    std::vector<std::string> argv = {screen_, "-S", Name};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunCommand(argv);
  }

  // screen draws on the display as it goes; a display that is not read
  // fills up and holds screen back.
  void Drain() { (void)display_->WaitUntil([] { return true; }, "the display's output"); }

  static constexpr const char* Name = "adjustor";
  std::string screen_;
  TestTerminal::Session* display_ = nullptr;
  int copies_ = 0;
  Emulator emulator_;
};

TEST_F(GnuScreen, Walk) {
  // The alternate screen on: screen leaves the program's last screen up
  // after it ends without it.
  ASSERT_NO_FATAL_FAILURE(StartScreen("altscreen on\n", Script));
  if (IsSkipped()) return;
  // screen starts drawing once its display has been read from (and its
  // questions to the terminal answered): the program's menu there first.
  ASSERT_TRUE(display_->WaitForCursor(MenuCursorColumn, MenuCursorRow));
  ASSERT_NO_FATAL_FAILURE(Walk(emulator_, std::to_string(PercentPasted))) << display_->Dump();
}

// Where the terminal has no alternate screen (screen's default, tmux with
// alternate-screen off), the program's screen is cleared before it ends, and
// the shell goes on from the top on a clean line.
TEST_F(GnuScreen, WithoutAlternateScreenEndsOnACleanScreen) {
  ASSERT_NO_FATAL_FAILURE(StartScreen("", Script));
  if (IsSkipped()) return;
  ASSERT_TRUE(display_->WaitForCursor(MenuCursorColumn, MenuCursorRow));
  ASSERT_NO_FATAL_FAILURE(ExitLeavesACleanScreen(emulator_)) << display_->Dump();
}

TEST_F(Multiplexer, TmuxWithoutAlternateScreenEndsOnACleanScreen) {
  const auto tmux = FindOnPath("tmux");
  if (!tmux) GTEST_SKIP() << "tmux is not installed";
  MakeGameFile();
  ::setenv("LANG", "C.UTF-8", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  const TmuxServer server(*tmux, Root, GameDirectory, {{"HOME", HomeDirectory}, {"XDG_CONFIG_HOME", ""}, {"XDG_RUNTIME_DIR", RuntimeDirectory}},
                          Script,
                          "set -g alternate-screen off\n");
  ASSERT_TRUE(server.Started()) << "tmux did not start";
  ASSERT_NO_FATAL_FAILURE(ExitLeavesACleanScreen(server.Driver()));
}

// A process started in the background for a test, ended (SIGTERM) and
// reaped with it.
class Background {
 public:
  explicit Background(const std::vector<std::string>& argv, int outputTo = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputTo >= 0) posix_spawn_file_actions_adddup2(&actions, outputTo, 3);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Background() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

struct ModeCase {
  const char* Name;
  const char* Change;  // mode_probe's command for the modes before the run
  const char* Value;   // what the terminal reports for each of them then
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.Name; }

class Xterm : public Multiplexer, public testing::WithParamInterface<ModeCase> {};

// Inside xterm (on a virtual X server), which saves and restores private
// modes and keeps a title stack, the user's own modes and window title come
// back after the run, whether they were set or cleared before it: autowrap,
// cursor shown, meta sends escape and bracketed paste, each of which the
// program changes.
TEST_P(Xterm, GivesTheUsersModesAndTitleBack) {
  const auto xterm = FindOnPath("xterm");
  const auto xvfb = FindOnPath("Xvfb");
  if (!xterm || !xvfb) GTEST_SKIP() << "xterm or Xvfb is not installed";
  MakeGameFile();
  // The X server picks a free display and names it on a pipe.
  int named[2];
  ASSERT_EQ(pipe2(named, O_CLOEXEC), 0);
  const Background server({*xvfb, "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, named[1]);
  close(named[1]);
  ASSERT_TRUE(server.Started());
  ASSERT_FALSE(EnterXDisplay(named[0]).empty()) << "Xvfb named no display";
  const std::string probe = MODE_PROBE;
  const std::string modes = " 7 25 1036 2004";
  const std::string script = "cd '" + GameDirectory + "' && P='" + probe + "' && \"$P\" " + GetParam().Change + modes +
                             " && \"$P\" title 'user title' && \"$P\" report modes-before && \"$P\" run ./tervas-adjustor;"
                             " echo $? > exit-code; \"$P\" report modes-after; touch finished";
  // Window operations allowed, so that the title can be read back.
  const Background terminal({*xterm, "-geometry", "80x24", "-xrm", "XTerm*allowWindowOps: true", "-e", "sh", "-c", script});
  ASSERT_TRUE(terminal.Started());
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (!fs::exists(GameDirectory + "/finished") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(fs::exists(GameDirectory + "/finished")) << "the run in xterm did not finish";
  EXPECT_EQ(ReadFile(GameDirectory + "/exit-code"), "0\n");
  const std::string before = ReadFile(GameDirectory + "/modes-before");
  std::string expected;
  for (const char* mode : {"7", "25", "1036", "2004"}) expected += std::string(mode) + "=" + GetParam().Value + "\n";
  EXPECT_EQ(before, expected + "title=user title\n");
  EXPECT_EQ(ReadFile(GameDirectory + "/modes-after"), before);
}

INSTANTIATE_TEST_SUITE_P(Modes, Xterm,
                         testing::Values(ModeCase{"SetBefore", "set", "1"}, ModeCase{"ClearedBefore", "reset", "2"}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.Name); });


// Waits until condition holds, looking again and again (an X server's
// windows have no notion of "drawn").
testing::AssertionResult WaitForCondition(const std::function<bool()>& condition, const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return testing::AssertionFailure() << "timed out waiting for " << what;
    std::this_thread::sleep_for(50ms);
  }
  return testing::AssertionSuccess();
}

// The pixels of a window dumped by xwd (ZPixmap, 32 bits a pixel): enough to
// look at cells of a terminal's window.
struct WindowImage {
  int Width = 0, Height = 0;
  std::vector<std::uint32_t> Pixels;  // 0xRRGGBB, row by row
  std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

std::optional<WindowImage> ReadXwd(const std::string& bytes) {
  const auto word = [&](std::size_t index) -> std::uint32_t {
    const std::size_t at = index * 4;
    if (at + 4 > bytes.size()) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  const std::uint32_t headerSize = word(0), format = word(2), width = word(4), height = word(5);
  const std::uint32_t byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
  if (format != 2 || bitsPerPixel != 32 || width == 0 || height == 0) return std::nullopt;
  const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
  if (start + static_cast<std::size_t>(bytesPerLine) * height > bytes.size()) return std::nullopt;
  WindowImage image;
  image.Width = static_cast<int>(width);
  image.Height = static_cast<int>(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + start + y * bytesPerLine + x * 4);
      const std::uint32_t v = byteOrder == 0 ? (p[2] << 16 | p[1] << 8 | p[0]) : (p[1] << 16 | p[2] << 8 | p[3]);
      image.Pixels.push_back(v);
    }
  }
  return image;
}

// rxvt-unicode with its own default colours (black on white, the cursor in
// the text colour), on a virtual X server: the cursor at the main menu's
// choice point shows on the program's black background.
TEST_F(Multiplexer, RxvtUnicodeShowsTheCursorOnTheBlackBackground) {
  const auto urxvt = FindOnPath("urxvt");
  const auto xvfb = FindOnPath("Xvfb");
  const auto xwd = FindOnPath("xwd");
  if (!urxvt || !xvfb || !xwd) GTEST_SKIP() << "rxvt-unicode, Xvfb or xwd is not installed";
  MakeGameFile();
  int named[2];
  ASSERT_EQ(pipe2(named, O_CLOEXEC), 0);
  const Background server({*xvfb, "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, named[1]);
  close(named[1]);
  ASSERT_TRUE(server.Started());
  const std::string display = EnterXDisplay(named[0]);
  ASSERT_FALSE(display.empty()) << "Xvfb named no display";
  // No resources of the user's: the default colours; no border around the
  // cells, so that the window is 80 x 24 cells exactly.
  const Background terminal({*urxvt, "-xrm", "URxvt*internalBorder: 0", "-b", "0", "-geometry", "80x24", "-name",
                             "adjustor-urxvt", "-title", "adjustor-urxvt", "-fn", "fixed", "+sb", "-e", "sh", "-c",
                             "cd '" + GameDirectory + "' && exec ./tervas-adjustor"});
  ASSERT_TRUE(terminal.Started());
  // The program reads keys: its menu is up, and the cursor waits on it.
  std::optional<pid_t> program;
  ASSERT_TRUE(WaitForCondition([&] { return (program = ProgramIn(GameDirectory)).has_value(); }, "the program"));
  const std::string tty = fs::read_symlink("/proc/" + std::to_string(*program) + "/fd/0");
  const auto readsKeys = [&] {
    termios now{};
    const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const bool got = fd >= 0 && tcgetattr(fd, &now) == 0;
    if (fd >= 0) close(fd);
    return got && (now.c_lflag & ICANON) == 0;
  };
  ASSERT_TRUE(WaitForCondition(readsKeys, "the program reading keys"));
  // The cell of the cursor (blank at the menu's choice point) against a cell
  // of the painted background.
  std::string seen;
  const auto cursorShows = [&] {
    const Outcome dump = RunCommand({*xwd, "-display", ":" + display, "-name", "adjustor-urxvt", "-silent"});
    const auto image = ReadXwd(dump.Output);
    if (!image) return false;
    const int cellWidth = image->Width / MinimumColumns, cellHeight = image->Height / MinimumRows;
    const std::uint32_t background = image->At(image->Width - 1, image->Height - 1);
    int differing = 0;
    for (int y = MenuCursorRow * cellHeight; y < (MenuCursorRow + 1) * cellHeight; ++y) {
      for (int x = MenuCursorColumn * cellWidth; x < (MenuCursorColumn + 1) * cellWidth; ++x) {
        differing += image->At(x, y) != background;
      }
    }
    std::ostringstream said;
    said << "window " << image->Width << " x " << image->Height << ", background " << std::hex << background
         << std::dec << ", " << differing << " pixels of the cursor's cell differ from it";
    seen = said.str();
    return background == 0x000000 && differing > 0;
  };
  EXPECT_TRUE(WaitForCondition(cursorShows, "the cursor on the black background")) << seen;
  kill(*program, SIGTERM);
}

}  // namespace
}  // namespace AdjustorTest
