// The console backend on a real pseudo-terminal, driven through the probe:
// what a user sees, the keys the program gets, and the terminal given back
// on every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "Terminal.h"

using namespace TestTerminal;
using TestSupport::TempDir;

namespace {

// The probe runs as in xterm (the terminal's TERM and XTERM_VERSION), where
// the window is named and its old name pushed and popped.
Options Probe(std::vector<std::string> steps) {
  Options o;
  o.Argv = {CONSOLE_PROBE};
  o.Argv.insert(o.Argv.end(), steps.begin(), steps.end());
  for (const char* outer : {"TMUX", "STY", "VTE_VERSION", "TERM_PROGRAM"}) o.Environment.emplace_back(outer, "");
  o.Environment.emplace_back("XTERM_VERSION", "XTerm(379)");
  return o;
}


std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool ReadsKeys(const termios& t) { return (t.c_lflag & (ICANON | ECHO)) == 0; }
bool GivenBack(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG) && (t.c_iflag & ICRNL) != 0;
}

// The settings a new pseudo-terminal starts with: those of the probe's
// terminal before the probe changed them.
termios FreshTerminalSettings() {
  termios settings{};
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
  } else if (const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC); slave >= 0) {
    tcgetattr(slave, &settings);
    close(slave);
  }
  if (master >= 0) close(master);
  return settings;
}

// What stty shows: the modes and the control characters.
testing::AssertionResult SameSettings(const termios& before, const termios& after) {
  if (before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag && before.c_cflag == after.c_cflag &&
      before.c_lflag == after.c_lflag && std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) == 0) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << std::hex << "lflag " << before.c_lflag << " -> " << after.c_lflag << ", iflag "
                                     << before.c_iflag << " -> " << after.c_iflag;
}

bool ExitedWith(const std::optional<int>& status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

const std::string Title = "title Tervaskolmirand Adjustor";
// The console's default attribute, as the session paints it.
constexpr int LightGrey = 7;

TEST(ConsoleTerminal, ColouredPiecesAndTheCursor) {
  Session s(Probe({Title, "goto 5 3", "color 6 yellow", "color 0 grey", "stream plain", "color 4 red",
                   "color 2 green", "color 7 white", "key"}));
  ASSERT_TRUE(s.WaitForText(3, "yellowgreyplainredgreenwhite"));
  EXPECT_EQ(s.ColumnOf(3, "yellow"), 5);
  EXPECT_EQ(s.Foreground(5, 3), 14);
  EXPECT_EQ(s.Foreground(10, 3), 14);
  EXPECT_EQ(s.Foreground(11, 3), 8);
  EXPECT_EQ(s.Foreground(15, 3), LightGrey);
  EXPECT_EQ(s.Foreground(20, 3), 12);
  EXPECT_EQ(s.Foreground(23, 3), 10);
  EXPECT_EQ(s.Foreground(28, 3), 15);
  EXPECT_TRUE(s.WaitForCursor(33, 3));
  EXPECT_EQ(s.Title(), "Tervaskolmirand Adjustor");
  EXPECT_TRUE(s.AlternateScreen());
  s.Send("x");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
  EXPECT_FALSE(s.AlternateScreen());
  EXPECT_TRUE(GivenBack(s.TermiosNow()));
}

TEST(ConsoleTerminal, WriteColorPastTheRightEdgeAndRefusedMoves) {
  Session s(Probe({Title, "goto 75 2", "color 6 0123456789", "where", "goto 80 0", "goto 0 25", "clear 0 25",
                   "goto 0 10", "print", "key"}));
  ASSERT_TRUE(s.WaitForText(10, "where=75,2 goto=0 goto=0 clear=0 goto=1"));
  EXPECT_EQ(s.RowText(2), std::string(75, ' ') + "01234");
  EXPECT_EQ(s.RowText(3), "56789");
  EXPECT_EQ(s.Foreground(0, 3), 14);
  s.Send("x");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
}

TEST(ConsoleTerminal, GbkTextShowsInAUtf8TerminalTwoCellsPerCharacter) {
  Session s(Probe({Title, "stream 中文ab", "color 6 是", "where", "goto 0 5", "print", "key"}));
  ASSERT_TRUE(s.WaitForText(0, "中文ab是"));
  EXPECT_EQ(s.ColumnOf(0, "文"), 2);
  EXPECT_EQ(s.ColumnOf(0, "a"), 4);
  EXPECT_EQ(s.ColumnOf(0, "是"), 6);
  EXPECT_EQ(s.Foreground(6, 0), 14);
  EXPECT_TRUE(s.WaitForText(5, "where=8,0"));
  s.Send("x");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
}

TEST(ConsoleTerminal, ControlBytesInTextShowAsQuestionMarks) {
  Session s(Probe({Title, "stream a\\x01b\\x1b[31mc", "color 6 d\\x07e", "key"}));
  ASSERT_TRUE(s.WaitForText(0, "a?b?[31mcd?e"));
  EXPECT_EQ(s.Foreground(6, 0), LightGrey);
  s.Send("x");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
}

TEST(ConsoleTerminal, KeysAsTheTerminalSendsThem) {
  Session s(Probe({Title, "key 48,49,50,51,52,53,54,55,56,57 map", "print", "key 103", "print", "key 38", "print",
                   "key 27", "print", "key 89", "print", "key any", "print", "key 13", "print", "key 83", "print", "key"}));
  struct Step {
    std::string keys;
    std::string shown;
  } steps[] = {
      {"\x1bOw", "key=55"},        // keypad 7, mapped
      {"\x1bOw", "key=103"},       // keypad 7, not mapped
      {"x\x1b[A", "key=38"},       // x is not in the list; the up arrow is
      {"\x1b", "key=27"},          // a lone Esc, after the wait for a sequence
      {"中y", "key=89"},           // a UTF-8 character is no key of the list
      {"\x1b[15~", "key=116"},     // F5
      {"\x1bOM", "key=13"},        // keypad Enter
      {"s", "key=83"},             // lower case counts as the letter
  };
  ASSERT_TRUE(s.WaitUntil([&] { return ReadsKeys(s.TermiosNow()); }, "key mode"));
  for (const Step& step : steps) {
    s.Send(step.keys);
    ASSERT_TRUE(s.WaitForScreenText(step.shown));
  }
  s.Send("x");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
}

TEST(ConsoleTerminal, WaitKeyTakesEnterEscOrSpaceAndEndsTheLine) {
  Session s(Probe({Title, "stream wait", "waitkey", "where", "print", "key"}));
  ASSERT_TRUE(s.WaitForText(0, "wait"));
  s.Send("ab1\x1b[A");
  s.Send(" ");
  ASSERT_TRUE(s.WaitForText(1, "where=0,1"));
  s.Send("x");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
}

TEST(ConsoleTerminal, TypedLinesAreEchoedEditedAndConverted) {
  Session s(Probe({Title, "goto 0 22", "color 6 number:", "readline", "print", "color 6 again:", "readline", "print",
                   "key 65", "readline", "print", "readline", "print", "key"}));
  ASSERT_TRUE(s.WaitForText(22, "number:"));
  // Lines are read raw, like keys, and edited by the program itself.
  ASSERT_TRUE(s.WaitUntil([&] { return ReadsKeys(s.TermiosNow()); }, "key mode"));
  s.Send("4x");
  ASSERT_TRUE(s.WaitForText(22, "number:4x"));  // the program's echo
  s.Send("\x7f" "2\r");                         // and its line editing
  ASSERT_TRUE(s.WaitForText(23, "line=42"));
  EXPECT_EQ(s.RowText(22), "number:42");
  // A line of Chinese comes back as the same text; the screen follows the
  // line end (rows 23 and 24 filled, so the screen scrolls).
  ASSERT_TRUE(s.WaitForText(24, "again:"));
  s.Send("中文\r");
  ASSERT_TRUE(s.WaitForScreenText("line=中文"));
  // A key and a line typed ahead in one go: the key takes A, the line the rest.
  s.Send("A12\r");
  ASSERT_TRUE(s.WaitForScreenText("line=12"));
  // Ctrl+D at the start of a line is an empty line.
  s.Send("\x04");
  ASSERT_TRUE(s.WaitUntil(
      [&] {
        for (int row = 0; row < 25; ++row) {
          if (s.RowText(row) == "line=") return true;
        }
        return false;
      },
      "an empty line read"));
  s.Send("x");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
  EXPECT_TRUE(GivenBack(s.TermiosNow()));
}

TEST(ConsoleTerminal, CtrlLRepaintsTheWholeScreen) {
  Session s(Probe({Title, "banner", "menu", "key 48"}));
  ASSERT_TRUE(s.WaitForCursor(33, 20));
  const std::size_t before = s.Output().size();
  s.Send("\x0c");
  ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find("\x1b[2J", before) != std::string::npos; }, "a repaint"));
  ASSERT_TRUE(s.WaitForCursor(33, 20));
  EXPECT_NE(s.Output().find("1.02 (Build 111116)", before), std::string::npos);
  s.Send("0");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
}

TEST(ConsoleTerminal, AResizeRepaintsAndGivesTheGridTheNewSize) {
  Session s(Probe({Title, "stream hello", "key", "goto 90 28", "print", "key"}));
  ASSERT_TRUE(s.WaitForText(0, "hello"));
  ASSERT_TRUE(s.WaitUntil([&] { return ReadsKeys(s.TermiosNow()); }, "key mode"));
  const std::size_t before = s.Output().size();
  s.Resize(30, 100);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find("\x1b[2J", before) != std::string::npos; }, "a repaint"));
  ASSERT_TRUE(s.WaitForText(0, "hello"));
  s.Send("x");
  ASSERT_TRUE(s.WaitForText(28, "goto=1"));
  s.Send("x");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
}

// Every way out gives the terminal back: echo, canonical mode, the cursor
// and the main screen.
struct WayOut {
  const char* name;
  int signal;
  std::string keys;  // sent instead of a signal when not empty
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

class GivesTheTerminalBack : public testing::TestWithParam<WayOut> {};

// In a sanitizer build the sanitizer's crash handlers stand aside, so that
// the program's own path is what is tested here (a sanitizer's report of a
// crash is tested on its own below).
std::string SanitizerCrashHandlersOff() {
  const char* given = std::getenv("ASAN_OPTIONS");
  return (given != nullptr && *given != 0 ? std::string(given) + ":" : std::string()) +
         "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}

TEST_P(GivesTheTerminalBack, OnEveryWayOut) {
  const WayOut& way = GetParam();
  Options options = Probe({Title, "stream busy", "key 13"});
  options.Environment.emplace_back("ASAN_OPTIONS", SanitizerCrashHandlersOff());
  Session s(options);
  ASSERT_TRUE(s.WaitForText(0, "busy"));
  ASSERT_TRUE(s.WaitUntil([&] { return ReadsKeys(s.TermiosNow()); }, "key mode"));
  ASSERT_TRUE(s.AlternateScreen());
  if (way.keys.empty()) {
    s.Signal(way.signal);
  } else {
    s.Send(way.keys);
  }
  auto status = s.WaitExit();
  ASSERT_TRUE(status.has_value());
  if (way.signal != 0) {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == way.signal) << *status;
  } else {
    EXPECT_TRUE(ExitedWith(status, 0));
  }
  EXPECT_FALSE(s.AlternateScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_TRUE(GivenBack(s.TermiosNow()));
  EXPECT_TRUE(SameSettings(FreshTerminalSettings(), s.TermiosNow()));
  const std::string& out = s.Output();
  const std::size_t leave = out.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_NE(out.find("\x1b[?7h"), std::string::npos);  // autowrap back on
  EXPECT_NE(out.find("\x1b>"), std::string::npos);     // keypad back to normal
  EXPECT_NE(out.find("\x1b[23;0t"), std::string::npos);  // title popped
}

INSTANTIATE_TEST_SUITE_P(Console, GivesTheTerminalBack,
                         testing::Values(WayOut{"NormalEnd", 0, "\r"}, WayOut{"CtrlC", SIGINT, "\x03"},
                                         WayOut{"Interrupt", SIGINT, ""}, WayOut{"Terminate", SIGTERM, ""},
                                         WayOut{"HangUpSignal", SIGHUP, ""}, WayOut{"Quit", SIGQUIT, ""},
                                         WayOut{"Abort", SIGABRT, ""}, WayOut{"User1", SIGUSR1, ""},
                                         WayOut{"User2", SIGUSR2, ""}, WayOut{"Alarm", SIGALRM, ""},
                                         WayOut{"VirtualAlarm", SIGVTALRM, ""}, WayOut{"Profiling", SIGPROF, ""},
                                         WayOut{"CpuLimit", SIGXCPU, ""}, WayOut{"FileSizeLimit", SIGXFSZ, ""},
                                         WayOut{"SegmentationFault", SIGSEGV, ""}, WayOut{"BusError", SIGBUS, ""},
                                         WayOut{"ArithmeticError", SIGFPE, ""}, WayOut{"IllegalInstruction", SIGILL, ""},
                                         WayOut{"Trap", SIGTRAP, ""}, WayOut{"BadSystemCall", SIGSYS, ""},
                                         WayOut{"PowerFailure", SIGPWR, ""}, WayOut{"StackFault", SIGSTKFLT, ""},
                                         WayOut{"InputPossible", SIGIO, ""},
                                         // The C library's own two, below SIGRTMIN, sent with kill.
                                         WayOut{"Signal32", 32, ""}, WayOut{"Signal33", 33, ""},
                                         WayOut{"RealTimeFirst", SIGRTMIN, ""}, WayOut{"RealTimeNext", SIGRTMIN + 1, ""},
                                         WayOut{"RealTimeLast", SIGRTMAX, ""}),
                         [](const testing::TestParamInfo<WayOut>& info) { return info.param.name; });

TEST(ConsoleTerminal, TheLastFrameIsShownBeforeTheSessionEnds) {
  Session s(Probe({Title, "key", "stream goodbye"}));
  ASSERT_TRUE(s.WaitUntil([&] { return ReadsKeys(s.TermiosNow()); }, "key mode"));
  s.Send("x");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
  const std::string& out = s.Output();
  const std::size_t bye = out.find("goodbye");
  ASSERT_NE(bye, std::string::npos);
  EXPECT_LT(bye, out.rfind("\x1b[?1049l"));
}

TEST(ConsoleTerminal, AHangUpEndsTheRunWithoutSpinning) {
  Session s(Probe({Title, "stream busy", "key 13"}));
  ASSERT_TRUE(s.WaitUntil([&] { return ReadsKeys(s.TermiosNow()); }, "key mode"));
  s.HangUp();
  auto status = s.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE((WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) || ExitedWith(status, 1)) << *status;
  EXPECT_LT(s.CpuTime(), std::chrono::seconds(1));
}

// With SIGHUP ignored, the next frame finds the terminal gone: the write
// fails, std::cout (with its exceptions on) throws, and the run ends with 1.
TEST(ConsoleTerminal, AFailedWriteToTheTerminalEndsTheRun) {
  const TempDir dir;
  const std::string log = dir / "log";
  Session s(Probe({"log " + log, "ignore-hangup", Title, "stream before", "await-hangup", "stream after", "key"}));
  ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find("\x1b[?1049h") != std::string::npos; }, "the session"));
  s.HangUp();
  const auto status = s.WaitExit();
  EXPECT_TRUE(ExitedWith(status, 1)) << status.value_or(-1);
  EXPECT_LT(s.CpuTime(), std::chrono::seconds(1));
  EXPECT_NE(ReadFile(log).find("error=basic_ios::clear"), std::string::npos) << ReadFile(log);
}

TEST(ConsoleTerminal, CtrlZStopsAndComesBackWithTheScreenRepainted) {
  Session s(Probe({Title, "stream still here", "key 13", "print"}));
  ASSERT_TRUE(s.WaitUntil([&] { return ReadsKeys(s.TermiosNow()); }, "key mode"));
  const std::size_t before = s.Output().size();
  // The probe's process group has no job-control shell, so the stop itself
  // is discarded: the program gives the terminal back and takes it again.
  s.Send("\x1a");
  ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find("\x1b[?1049h", before) != std::string::npos; }, "re-entry"));
  ASSERT_TRUE(s.WaitForText(0, "still here"));
  ASSERT_TRUE(s.WaitUntil([&] { return ReadsKeys(s.TermiosNow()); }, "key mode"));
  s.Send("\r");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
  EXPECT_TRUE(GivenBack(s.TermiosNow()));
}

// A stop that cannot be caught (SIGSTOP) leaves the screen to whoever shows
// something meanwhile: on SIGCONT the program paints it all again.
TEST(ConsoleTerminal, AContinueAfterAStopRepaintsTheScreen) {
  Session s(Probe({Title, "stream still here", "key 13", "print"}));
  ASSERT_TRUE(s.WaitForText(0, "still here"));
  ASSERT_TRUE(s.WaitUntil([&] { return ReadsKeys(s.TermiosNow()); }, "key mode"));
  s.Settle();
  const std::size_t before = s.Output().size();
  s.Signal(SIGSTOP);
  s.Signal(SIGCONT);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find("\x1b[2J", before) != std::string::npos; }, "a repaint"));
  ASSERT_TRUE(s.WaitForText(0, "still here"));
  EXPECT_TRUE(ReadsKeys(s.TermiosNow()));
  s.Send("\r");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
  EXPECT_TRUE(GivenBack(s.TermiosNow()));
}

#if defined(__SANITIZE_ADDRESS__)
// The terminal is given back before the sanitizer's own crash handler
// reports, so its report lands on the main screen for the user to read.
TEST(ConsoleTerminal, ASanitizerCrashReportFollowsTheTerminalGivenBack) {
  Session s(Probe({Title, "stream busy", "key 13"}));
  ASSERT_TRUE(s.WaitUntil([&] { return ReadsKeys(s.TermiosNow()); }, "key mode"));
  s.Signal(SIGSEGV);
  const auto status = s.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_FALSE(s.AlternateScreen());
  EXPECT_TRUE(GivenBack(s.TermiosNow()));
  const std::string& out = s.Output();
  const std::size_t report = out.find("AddressSanitizer");
  ASSERT_NE(report, std::string::npos);
  EXPECT_LT(out.rfind("\x1b[?1049l", report), report);
}
#endif

// A terminal that reports the largest size there is (65535 x 65535) gets a
// grid of what a screen can show: the program starts, works in it and ends
// in order, with a few megabytes. (The emulator of the other tests cannot be
// that large, so this one reads the raw output of a pseudo-terminal.)
TEST(ConsoleTerminal, AnAbsurdTerminalSizeIsServedWithinBounds) {
  const TempDir dir;
  const std::string log = dir / "log";
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  winsize huge{};
  huge.ws_row = 65535;
  huge.ws_col = 65535;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &huge), 0);
  const std::string slave = ptsname(master);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    const int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0) _exit(127);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(CONSOLE_PROBE, CONSOLE_PROBE, ("log " + log).c_str(), Title.c_str(), "stream hello", "goto 1023 511",
          "where", "key", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string output;
  bool keySent = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!keySent && output.find("hello") != std::string::npos) {
      ASSERT_EQ(write(master, "x", 1), 1);
      keySent = true;
    }
    pollfd in{master, POLLIN, 0};
    if (poll(&in, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // the probe has ended and closed the terminal
    output.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string results = ReadFile(log);
  EXPECT_NE(results.find("title=1"), std::string::npos) << results;
  EXPECT_NE(results.find("where=1023,511"), std::string::npos) << results;
  EXPECT_NE(results.find("key=88"), std::string::npos) << results;
  EXPECT_NE(output.find("\x1b[?1049l"), std::string::npos);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "KiB at the peak";
}

// Standard input at its end: a key read ends the run with exit code 1 and a
// report on stderr, promptly and without spinning.
struct EndedInput {
  const char* name;
  bool closedPipe;
  std::string read;
};

void PrintTo(const EndedInput& input, std::ostream* out) { *out << input.name; }

class EndedStandardInput : public testing::TestWithParam<EndedInput> {};

TEST_P(EndedStandardInput, EndsTheRunWithExitCode1) {
  const EndedInput& c = GetParam();
  Options o = Probe({Title, "stream waiting", c.read});
  if (c.closedPipe) {
    o.StandardInputClosedPipe = true;
  } else {
    o.StandardInput = "/dev/null";
  }
  Session s(o);
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 1));
  EXPECT_LT(s.CpuTime(), std::chrono::seconds(1));
  EXPECT_FALSE(s.AlternateScreen());
  EXPECT_TRUE(s.WaitForScreenText("console_probe: standard input has ended"));
}

INSTANTIATE_TEST_SUITE_P(Console, EndedStandardInput,
                         testing::Values(EndedInput{"DevNullKey", false, "key"}, EndedInput{"ClosedPipeKey", true, "key"},
                                         EndedInput{"DevNullLine", false, "readline"},
                                         EndedInput{"ClosedPipeWaitKey", true, "waitkey"}),
                         [](const testing::TestParamInfo<EndedInput>& info) { return info.param.name; });

TEST(ConsoleTerminal, ScriptedInputIsDecodedTheSameWay) {
  const TempDir dir;
  const std::string input = dir / "keys";
  std::ofstream(input, std::ios::binary) << "x\x1bOw\x1b[A" "42\r\n" "\x1bOq";
  Options o = Probe({"key 38", "print", "readline", "print", "key 49 map", "print", "key"});
  o.StandardInput = input;
  Session s(o);
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 1));  // the last key read finds the end
  EXPECT_TRUE(s.WaitForScreenText("key=38"));
  EXPECT_TRUE(s.WaitForScreenText("line=42"));
  EXPECT_TRUE(s.WaitForScreenText("key=49"));
  EXPECT_TRUE(GivenBack(s.TermiosNow()));
}

TEST(ConsoleTerminal, RedirectedOutputGetsPlainBytes) {
  const TempDir dir;
  const std::string output = dir / "stdout";
  Options o = Probe({Title, "print", "stream 中", "color 6 hidden", "colorln 6 x", "goto 1 1", "where", "print",
                     "waitkey", "streamln end", "key"});
  o.StandardOutput = output;
  Session s(o);
  ASSERT_TRUE(s.WaitUntil([&] { return ReadsKeys(s.TermiosNow()); }, "key mode"));
  s.Send("\rx");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
  // Direct operations answer false and write nothing; stream text goes out
  // as it is (GBK), and the line ends of WriteColor and WaitKey are CR LF
  // like a write-line's.
  EXPECT_EQ(ReadFile(output), "title=0\n\xD6\xD0\r\ngoto=0 where=none\n\r\nend\n");
  EXPECT_EQ(s.Output(), "");  // nothing on the terminal
  EXPECT_TRUE(GivenBack(s.TermiosNow()));
}

TEST(ConsoleTerminal, AProgramThatShowsNothingWritesNothing) {
  Session s(Probe({"exit 0"}));
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
  EXPECT_EQ(s.Output(), "");
}

TEST(ConsoleTerminal, OneWritePerFrameAndNothingForAnUnchangedRedraw) {
  const TempDir dir;
  const std::string stats = dir / "stats";
  Session s(Probe({Title, "banner", "menu", "key", "menu", "key", "goto 0 22", "color 6 changed", "key",
                   "stats " + stats}));
  ASSERT_TRUE(s.WaitForCursor(33, 20));
  s.Send("1");
  s.Send("2");
  ASSERT_TRUE(s.WaitForText(22, "changed"));
  s.Send("3");
  EXPECT_TRUE(ExitedWith(s.WaitExit(), 0));
  // Three waits for a key: the first and the third frame send something, the
  // unchanged redraw nothing; every frame is one write (the third write
  // started the session).
  std::map<std::string, long> counters;
  std::istringstream lines(ReadFile(stats));
  std::string line;
  while (std::getline(lines, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) counters[line.substr(0, eq)] = std::stol(line.substr(eq + 1));
  }
  EXPECT_EQ(counters["frames"], 2);
  EXPECT_EQ(counters["frameWrites"], 2);
  EXPECT_EQ(counters["allWrites"], 3);
  EXPECT_GT(counters["frameBytes"], 500);  // banner and menu
}

}  // namespace
