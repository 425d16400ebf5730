// The test terminal: a pseudo-terminal whose master side feeds a libvterm
// screen. The program under test runs as the session leader of the slave
// side, exactly as in a terminal window, so job-control signals, hang-ups and
// termios changes behave as they would for a user.
#include "Terminal.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

// The test's own environment is copied from here into the child's before the fork.
extern char** environ;

namespace TestTerminal {

namespace {

using Clock = std::chrono::steady_clock;

// The result is clamped at 0 once the deadline has passed. Callers take 0 to mean the wait has
// timed out.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

// The UTF-8 bytes are copied unchanged into a std::string so that they compare with RowText.
std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

struct Session::Impl {
  // pid stays -1 when no program was started; a failed fork leaves it negative, so `pid > 0` means
  // a child exists.
  pid_t pid = -1;
  int master = -1;
  int slave = -1;  // kept open so the termios stay readable after the program ends
  // pidfd is -1 when pidfd_open failed. WaitForActivity then checks for the program's end by
  // polling on a short timeout.
  int pidfd = -1;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;
  std::string title;
  bool altScreen = false;
  bool cursorVisible = true;
  // output and chunks record every byte read and every successful read, for Output, OutputChunks
  // and Dump.
  std::string output;
  std::size_t chunks = 0;
  // reaped is set once wait4 has collected the child. After that its pid is never signalled or
  // waited for again.
  bool reaped = false;
  int status = 0;
  // usage is filled by wait4 only when the child is reaped, so CpuTime reads zero before that.
  rusage usage{};

  // The title, alternate-screen and cursor-visibility properties are stored; the rest are ignored.
  // Returning 1 tells libvterm the property was accepted, and a null title string becomes empty.
  static int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Impl*>(user);
    switch (prop) {
      case VTERM_PROP_TITLE:
        self->title = val->string ? val->string : "";
        break;
      case VTERM_PROP_ALTSCREEN:
        self->altScreen = val->boolean != 0;
        break;
      case VTERM_PROP_CURSORVISIBLE:
        self->cursorVisible = val->boolean != 0;
        break;
      default:
        break;
    }
    return 1;
  }

  // Answers the program's terminal queries (if any) as a terminal would.
  static void OnOutput(const char* bytes, size_t len, void* user) {
    // libvterm's replies to the program's queries go to the master, which the program reads as its
    // input.
    auto* self = static_cast<Impl*>(user);
    if (self->master >= 0) {
      ssize_t ignored = write(self->master, bytes, len);
      (void)ignored;
    }
  }

  // Reads everything the program has written so far into the screen.
  bool ReadAvailable() {
    // After HangUp the master is -1, so nothing more is read.
    if (master < 0) return false;
    bool any = false;
    char buf[4096];
    for (;;) {
      // The master is non-blocking from the end of the constructor on, so an empty read returns -1
      // at once instead of waiting.
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        output.append(buf, static_cast<size_t>(n));
        ++chunks;
        // The bytes are fed to libvterm and the damage is flushed, so the screen cells match the
        // output before any condition reads them.
        vterm_input_write(vt, buf, static_cast<size_t>(n));
        vterm_screen_flush_damage(screen);
        any = true;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      return any;  // EAGAIN: nothing more for now; EIO: no slave left
    }
  }

  // Blocks until output arrives, the program ends or timeoutMs passes.
  void WaitForActivity(int timeoutMs) {
    pollfd fds[2];
    nfds_t count = 0;
    // The process descriptor is polled only until the child is reaped, since it stays readable
    // once the child has ended.
    if (master >= 0) fds[count++] = {master, POLLIN, 0};
    if (pidfd >= 0 && !reaped) fds[count++] = {pidfd, POLLIN, 0};
    // With nothing to poll, or with no pidfd while the child may still be running, the wait is
    // capped at 20 ms so that an exit is noticed by TryReap.
    if (count == 0 || (pidfd < 0 && !reaped)) {
      // Without a process descriptor the end of the program is found by
      // looking again every few milliseconds.
      timeoutMs = std::min(timeoutMs, 20);
    }
    if (count == 0) {
      // poll with no descriptors simply sleeps for the timeout.
      poll(nullptr, 0, timeoutMs);
      return;
    }
    // The result is ignored: callers read and check again after every wake-up.
    poll(fds, count, timeoutMs);
  }

  bool TryReap() {
    if (reaped) return true;
    int st = 0;
    // WNOHANG makes this a check that never blocks, and it collects the child's resource usage
    // too.
    pid_t r = wait4(pid, &st, WNOHANG, &usage);
    if (r == pid) {
      reaped = true;
      status = st;
      // The last output the program wrote is drained after the reap, so a caller sees the final
      // screen along with the status.
      ReadAvailable();
      return true;
    }
    return false;
  }
};

Session::Session(const Options& options) : impl_(new Impl) {
  Impl& s = *impl_;
  s.vt = vterm_new(options.Rows, options.Columns);
  vterm_set_utf8(s.vt, 1);
  vterm_output_set_callback(s.vt, &Impl::OnOutput, &s);
  s.screen = vterm_obtain_screen(s.vt);
  s.state = vterm_obtain_state(s.vt);
  // OnTermProp is the only screen callback registered; the other screen events are not reported.
  static const VTermScreenCallbacks callbacks = {
      nullptr, nullptr, nullptr, &Impl::OnTermProp, nullptr, nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(s.screen, &callbacks, &s);
  // The alternate screen is enabled so that switching to it changes the screen and raises the
  // ALTSCREEN property.
  vterm_screen_enable_altscreen(s.screen, 1);
  vterm_screen_reset(s.screen, 1);

  // Without a program the session keeps the master at -1, so later reads do nothing and Send
  // records a failure.
  if (options.Argv.empty()) {
    ADD_FAILURE() << "TestTerminal::Session needs a program to run";
    return;
  }

  // O_NOCTTY stops the test process from taking the terminal as its own, and O_CLOEXEC keeps the
  // master out of the program.
  s.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s.master < 0 || grantpt(s.master) != 0 || unlockpt(s.master) != 0) {
    ADD_FAILURE() << "cannot open a pseudo-terminal: " << std::strerror(errno);
    return;
  }
  char slaveName[128];
  if (ptsname_r(s.master, slaveName, sizeof slaveName) != 0) {
    ADD_FAILURE() << "ptsname_r: " << std::strerror(errno);
    return;
  }
  // The parent opens the slave too and keeps it, so TermiosNow can still read the settings after
  // the program ends.
  s.slave = open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s.slave < 0) {
    ADD_FAILURE() << "cannot open " << slaveName << ": " << std::strerror(errno);
    return;
  }
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.Rows);
  ws.ws_col = static_cast<unsigned short>(options.Columns);
  // The window size is set before the fork so that the program's first size query sees Rows ×
  // Columns.
  ioctl(s.master, TIOCSWINSZ, &ws);

  // Everything the child needs is prepared before fork: after it, the child
  // only makes system calls.
  std::vector<std::pair<std::string, std::string>> env;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    auto eq = entry.find('=');
    // Entries without an '=' are dropped.
    if (eq == std::string_view::npos) continue;
    env.emplace_back(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
  }
  // setEnv replaces the first entry of that name or appends a new one, so no name ends up listed
  // twice.
  auto setEnv = [&env](const std::string& name, const std::string& value) {
    for (auto& [n, v] : env) {
      if (n == name) {
        v = value;
        return;
      }
    }
    env.emplace_back(name, value);
  };
  // The locale and TERM are forced first and the options are applied after, so a test can still
  // override them.
  setEnv("LANG", "C.UTF-8");
  setEnv("LC_ALL", "C.UTF-8");
  setEnv("TERM", "xterm-256color");
  for (const auto& [name, value] : options.Environment) setEnv(name, value);
  std::vector<std::string> envStrings;
  // argv and envp point into envStrings and argvStrings, which must outlive the exec in the child.
  for (const auto& [n, v] : env) envStrings.push_back(n + "=" + v);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvStrings(options.Argv);
  std::vector<char*> argv;
  for (auto& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  int stdinFd = -1;
  // A pipe whose write end is already closed gives the program end of file on its first read.
  if (options.StandardInputClosedPipe) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe2: " << std::strerror(errno);
      return;
    }
    close(p[1]);
    stdinFd = p[0];
  } else if (!options.StandardInput.empty()) {
    stdinFd = open(options.StandardInput.c_str(), O_RDONLY | O_CLOEXEC);
    if (stdinFd < 0) {
      ADD_FAILURE() << "cannot open " << options.StandardInput << ": " << std::strerror(errno);
      return;
    }
  }
  int stdoutFd = -1;
  if (!options.StandardOutput.empty()) {
    // The output file is created or truncated with mode 0644.
    stdoutFd = open(options.StandardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (stdoutFd < 0) {
      ADD_FAILURE() << "cannot open " << options.StandardOutput << ": " << std::strerror(errno);
      // The open input descriptor is closed here because no child will take it over.
      if (stdinFd >= 0) close(stdinFd);
      return;
    }
  }
  const char* workDir = options.WorkingDirectory.empty() ? nullptr : options.WorkingDirectory.c_str();

  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
  } else if (pid == 0) {
    // setsid must come first: TIOCSCTTY makes the slave the controlling terminal only of a session
    // leader that has none.
    setsid();
    ioctl(s.slave, TIOCSCTTY, 0);
    dup2(stdinFd >= 0 ? stdinFd : s.slave, 0);
    dup2(stdoutFd >= 0 ? stdoutFd : s.slave, 1);
    // Standard error always goes to the terminal, even when input and output are redirected.
    dup2(s.slave, 2);
    // Ignored signals stay ignored across exec, and blocked signals stay blocked, so both are
    // reset to behave as under a fresh terminal.
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH}) {
      signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The exit codes 126 for a failed chdir and 127 for a failed exec let a test tell these
    // failures from the program's own.
    if (workDir && chdir(workDir) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent's copies are closed; the child has already duplicated them.
  if (stdinFd >= 0) close(stdinFd);
  if (stdoutFd >= 0) close(stdoutFd);
  s.pid = pid;
  // pidfd_open through syscall(): glibc 2.36 declares it without C linkage.
  if (pid > 0) s.pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  // Only the parent's master is made non-blocking, and only after the fork, so the child's
  // descriptors are untouched.
  fcntl(s.master, F_SETFL, fcntl(s.master, F_GETFL) | O_NONBLOCK);
}

Session::~Session() {
  Impl& s = *impl_;
  // An unreaped child is killed and waited for so that no zombie is left behind before the
  // descriptors close.
  if (s.pid > 0 && !s.reaped) {
    kill(s.pid, SIGKILL);
    waitpid(s.pid, nullptr, 0);
  }
  if (s.pidfd >= 0) close(s.pidfd);
  if (s.master >= 0) close(s.master);
  if (s.slave >= 0) close(s.slave);
  if (s.vt) vterm_free(s.vt);
  delete impl_;
}

void Session::Send(std::string_view bytes) {
  Impl& s = *impl_;
  if (s.master < 0) {
    ADD_FAILURE() << "Send after the terminal was hung up";
    return;
  }
  while (!bytes.empty()) {
    // A write may take only part of the bytes; the rest stay in `bytes` for the next turn.
    ssize_t n = write(s.master, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The program's input is full: keep reading its output meanwhile so
      // neither side waits for the other.
      s.ReadAvailable();
      pollfd fd{s.master, POLLOUT, 0};
      // The poll waits at most 100 ms for room to write, then the loop tries again.
      poll(&fd, 1, 100);
      continue;
    }
    // Any other error records a failure and drops the rest of the bytes.
    ADD_FAILURE() << "writing to the terminal failed: " << std::strerror(errno);
    return;
  }
}

::testing::AssertionResult Session::WaitUntil(const std::function<bool()>& condition, std::string_view what,
                                             std::chrono::milliseconds timeout,
                                             const std::function<std::string()>& shown) {
  Impl& s = *impl_;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    s.ReadAvailable();
    // The condition is checked before the deadline, so a condition already true succeeds even with
    // a zero timeout.
    if (condition()) return ::testing::AssertionSuccess();
    int left = MillisecondsLeft(deadline);
    if (left == 0) {
      ::testing::AssertionResult failure = ::testing::AssertionFailure();
      failure << "timed out after " << timeout.count() << " ms waiting for " << what;
      // `shown` is optional and describes what was actually seen; the full screen dump follows it.
      if (shown) failure << "; " << shown();
      return failure << "\n" << Dump();
    }
    s.TryReap();
    // Conditions such as the terminal's settings change without any output:
    // look again every few milliseconds as well.
    s.WaitForActivity(std::min(left, 20));
  }
}

::testing::AssertionResult Session::WaitForText(int row, std::string_view text, std::chrono::milliseconds timeout) {
  std::ostringstream what;
  what << "\"" << text << "\" on row " << row;
  // The text must appear within a single row as a substring. Text wrapped across two rows does not
  // match.
  return WaitUntil([&] { return RowText(row).find(text) != std::string::npos; }, what.str(), timeout,
                   [&] { return "row " + std::to_string(row) + " showed \"" + RowText(row) + "\""; });
}

::testing::AssertionResult Session::WaitForScreenText(std::string_view text, std::chrono::milliseconds timeout) {
  std::ostringstream what;
  what << "\"" << text << "\" on the screen";
  return WaitUntil(
      [&] {
        // The size is read again on each check, so a Resize during the wait is taken into account.
        int rows = 0, cols = 0;
        vterm_get_size(impl_->vt, &rows, &cols);
        for (int r = 0; r < rows; ++r) {
          if (RowText(r).find(text) != std::string::npos) return true;
        }
        return false;
      },
      what.str(), timeout);
}

::testing::AssertionResult Session::WaitForCursor(int column, int row, std::chrono::milliseconds timeout) {
  std::ostringstream what;
  what << "the cursor at column " << column << ", row " << row;
  // Cursor gives (column, row), the same order as the arguments.
  return WaitUntil([&] { return Cursor() == std::make_pair(column, row); }, what.str(), timeout, [&] {
    const auto [x, y] = Cursor();
    return "the cursor stood at column " + std::to_string(x) + ", row " + std::to_string(y);
  });
}

void Session::Settle(std::chrono::milliseconds quiet) {
  Impl& s = *impl_;
  // The 10-second cap ends Settle even when output never stops.
  const auto limit = Clock::now() + 10s;
  s.ReadAvailable();
  while (s.master >= 0 && Clock::now() < limit) {
    pollfd fd{s.master, POLLIN, 0};
    int r = poll(&fd, 1, static_cast<int>(quiet.count()));
    // Settle returns once a whole quiet period passes without output, when poll fails, or when a
    // read finds nothing, as after end of file or EIO.
    if (r <= 0 || !s.ReadAvailable()) return;
  }
}

std::string Session::RowText(int row) const {
  const Impl& s = *impl_;
  int rows = 0, cols = 0;
  vterm_get_size(s.vt, &rows, &cols);
  std::string text;
  // A row outside the screen gives an empty string.
  if (row < 0 || row >= rows) return text;
  for (int col = 0; col < cols; ++col) {
    VTermScreenCell cell;
    vterm_screen_get_cell(s.screen, VTermPos{row, col}, &cell);
    // An empty cell and a cell whose first character is (uint32_t)-1 both become one space, so the
    // text keeps its columns.
    if (cell.chars[0] == 0 || cell.chars[0] == static_cast<uint32_t>(-1)) {
      text += ' ';
    } else {
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) TestText::AppendUtf8(text, cell.chars[i]);
    }
    // The cell after a wide character is skipped so that it is not written as an extra space.
    if (cell.width == 2) ++col;  // the continuation cell of a wide character
  }
  auto end = text.find_last_not_of(' ');
  // Trailing spaces are trimmed, so a blank row gives an empty string.
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

int Session::ColumnOf(int row, std::string_view text) const {
  const Impl& s = *impl_;
  int rows = 0, cols = 0;
  vterm_get_size(s.vt, &rows, &cols);
  if (row < 0 || row >= rows) return -1;
  // The row as UTF-8 with the starting column of every byte.
  std::string line;
  std::vector<int> columnOfByte;
  for (int col = 0; col < cols; ++col) {
    VTermScreenCell cell;
    vterm_screen_get_cell(s.screen, VTermPos{row, col}, &cell);
    if (cell.chars[0] == 0 || cell.chars[0] == static_cast<uint32_t>(-1)) {
      line += ' ';
    } else {
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) TestText::AppendUtf8(line, cell.chars[i]);
    }
    // Each byte added for this cell gets the cell's column. In "a界b", "a" is at column 0, the
    // three bytes of "界" at column 1, and "b" at column 3.
    columnOfByte.resize(line.size(), col);
    if (cell.width == 2) ++col;
  }
  auto at = line.find(text);
  // A byte offset found in the UTF-8 row maps back to the column where it starts; -1 means not
  // found.
  return at == std::string::npos ? -1 : columnOfByte[at];
}

namespace {

// A cell's colour numbered as a console text attribute (see DefaultColour).
int ConsoleColour(const VTermColor& colour, bool isDefault) {
  if (isDefault) return DefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    int index = colour.indexed.idx;
    // ANSI palette order is red=1, blue=4; console attributes have blue=1, red=4.
    if (index < 16) index = (index & 0xA) | ((index & 1) << 2) | ((index & 4) >> 2);
    return index;
  }
  // A direct RGB colour: reported as 0x1RRGGBB so it never equals an index.
  return 0x1000000 | (colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue;
}

}  // namespace

int Session::Foreground(int column, int row) const {
  VTermScreenCell cell;
  // A position outside the screen reads as the default colour.
  if (!vterm_screen_get_cell(impl_->screen, VTermPos{row, column}, &cell)) return DefaultColour;
  return ConsoleColour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
}

int Session::Background(int column, int row) const {
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(impl_->screen, VTermPos{row, column}, &cell)) return DefaultColour;
  return ConsoleColour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
}

std::pair<int, int> Session::Cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(impl_->state, &pos);
  // The VTermPos fields come back in (column, row) order.
  return {pos.col, pos.row};
}

// These values change only through OnTermProp, so they are current only as far as the output has
// been read.
bool Session::CursorVisible() const { return impl_->cursorVisible; }
bool Session::AlternateScreen() const { return impl_->altScreen; }
std::string Session::Title() const { return impl_->title; }

std::string Session::Dump() const {
  const Impl& s = *impl_;
  int rows = 0, cols = 0;
  vterm_get_size(s.vt, &rows, &cols);
  auto [cx, cy] = Cursor();
  std::ostringstream out;
  out << "--- terminal " << cols << "x" << rows << ", cursor at column " << cx << ", row " << cy << " ("
      << (s.cursorVisible ? "visible" : "hidden") << "), " << (s.altScreen ? "alternate" : "main")
      << " screen, title \"" << s.title << "\", " << s.output.size() << " bytes in " << s.chunks << " chunks";
  // The status is decoded only after a reap; before that no exit is shown.
  if (s.reaped) {
    if (WIFEXITED(s.status)) out << ", exited with " << WEXITSTATUS(s.status);
    if (WIFSIGNALED(s.status)) out << ", killed by signal " << WTERMSIG(s.status);
  }
  out << " ---\n";
  // A run of blank rows is folded into one line, while a single blank row is printed as its
  // numbered empty line. Blank rows 5 to 8 print "(rows 5 to 8 blank)".
  int blankFrom = -1;
  auto flushBlank = [&](int upTo) {
    if (blankFrom < 0) return;
    if (upTo - 1 == blankFrom) {
      out << (blankFrom < 10 ? " " : "") << blankFrom << "|\n";
    } else {
      out << "   (rows " << blankFrom << " to " << upTo - 1 << " blank)\n";
    }
    blankFrom = -1;
  };
  for (int r = 0; r < rows; ++r) {
    std::string text = RowText(r);
    if (text.empty()) {
      if (blankFrom < 0) blankFrom = r;
      continue;
    }
    flushBlank(r);
    out << (r < 10 ? " " : "") << r << "|" << text << "\n";
  }
  // A blank run that reaches the last row is flushed here.
  flushBlank(rows);
  out << "---";
  return out.str();
}

void Session::Signal(int signal) {
  // An already reaped pid is never signalled, since the system may by then have given that number
  // to another process.
  if (impl_->pid > 0 && !impl_->reaped) kill(impl_->pid, signal);
}

void Session::HangUp() {
  Impl& s = *impl_;
  // Pending output is read before the close, so nothing already written is lost from the screen.
  s.ReadAvailable();
  // After the master is closed the program has no terminal to write to; Send then fails and
  // ReadAvailable returns at once.
  if (s.master >= 0) close(s.master);
  s.master = -1;
}

void Session::Resize(int rows, int columns) {
  Impl& s = *impl_;
  // Output already written is drawn at the old size before the screen is resized.
  s.ReadAvailable();
  vterm_set_size(s.vt, rows, columns);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  // Setting the size on the master is what the program sees as a window change.
  if (s.master >= 0) ioctl(s.master, TIOCSWINSZ, &ws);
}

std::optional<int> Session::WaitExit(std::chrono::milliseconds timeout) {
  Impl& s = *impl_;
  // With no child, for example after a failed fork, there is nothing to wait for.
  if (s.pid <= 0) return std::nullopt;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    s.ReadAvailable();
    // The raw wait status is returned, to be decoded with WIFEXITED and WEXITSTATUS.
    if (s.TryReap()) return s.status;
    int left = MillisecondsLeft(deadline);
    if (left == 0) {
      ADD_FAILURE() << "timed out after " << timeout.count() << " ms waiting for the program to end\n" << Dump();
      return std::nullopt;
    }
    s.WaitForActivity(left);
  }
}

termios Session::TermiosNow() const {
  termios t{};
  const Impl& s = *impl_;
  // The slave is tried first because it stays open after the program ends; the master is the
  // fallback.
  if ((s.slave >= 0 && tcgetattr(s.slave, &t) == 0) || (s.master >= 0 && tcgetattr(s.master, &t) == 0)) return t;
  ADD_FAILURE() << "cannot read the terminal's termios: " << std::strerror(errno);
  return t;
}

const std::string& Session::Output() const { return impl_->output; }
std::size_t Session::OutputChunks() const { return impl_->chunks; }

std::chrono::microseconds Session::CpuTime() const {
  const rusage& u = impl_->usage;
  // User and system time are summed. The microsecond parts may add up to more than a second, which
  // chrono carries over.
  return std::chrono::seconds(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         std::chrono::microseconds(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

}  // namespace TestTerminal
