// The full-screen session of a POSIX terminal, with termios and signals.
// The state the signal handlers use is plain data prepared beforehand, and
// the handlers make only async-signal-safe calls (write, tcsetattr,
// sigaction, raise, sigprocmask).
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "FullScreenSession.h"

namespace wConsole::detail {

namespace {

termios modes[2];  // indexed by InputMode
volatile sig_atomic_t currentMode = 0;
volatile sig_atomic_t sessionActive = 0;
// The terminal holds the program's input mode or session now; it is given
// back at most once per taking, and only while the program owns it.
volatile sig_atomic_t terminalTaken = 0;
// Since the terminal was last taken the program was stopped, continued or
// seen in the background: someone else (the shell) may have changed the
// terminal meanwhile, so it is taken again whole on the return.
volatile sig_atomic_t awayNoted = 0;
// The stop handler has taken the terminal again itself after its stop; the
// continue signal that ended the stop has nothing more to do.
volatile sig_atomic_t stopRetaken = 0;
volatile sig_atomic_t terminalTakes = 0;
volatile sig_atomic_t resizeNoted = 0;
volatile sig_atomic_t repaintNoted = 0;
bool handlersInstalled = false;
bool resizeWatched = false;
std::uint64_t writeCalls = 0;

// The bytes that enter and leave the session, for the signal handlers. The
// save bytes go first only where the terminal was given back before (the
// user's own modes on it then), never on a return after a stop that could
// not be seen, which would save the session's modes as the user's.
char saveBytes[256];
volatile sig_atomic_t saveLength = 0;
char enterBytes[1024];
volatile sig_atomic_t enterLength = 0;
char leaveBytes[256];
volatile sig_atomic_t leaveLength = 0;

// Every signal whose default action ends the process, apart from SIGPIPE
// (ignored: a failed write is reported instead) and SIGKILL (cannot be
// caught); the real-time signals, SIGRTMIN to SIGRTMAX, are added by their
// range, and the two the C library keeps below them by the system call
// (InstallReserved).
const int fatalSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGABRT, SIGUSR1, SIGUSR2,
                            SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSEGV, SIGBUS,
                            SIGFPE,  SIGILL,  SIGTRAP, SIGSYS
#ifdef SIGSTKFLT
                            , SIGSTKFLT
#endif
#ifdef SIGIO
                            , SIGIO
#endif
#ifdef SIGPWR
                            , SIGPWR
#endif
};
// What each fatal signal did before the handler was installed: the default
// action, or the handler of a crash reporter (a sanitizer's, say), which
// gets the signal once the terminal has been given back.
struct sigaction previousActions[NSIG];
// A crash from a stack overflow still finds a stack to give the terminal
// back on.
alignas(16) char alternateStack[64 * 1024];

void WriteAllRaw(const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

// Whether the program's process group is the terminal's foreground one. A
// stopped or background run must not change the terminal: the shell owns it
// (and a tcsetattr from the background would stop the run with SIGTTOU). A
// terminal that is not the controlling one names no group and counts as the
// program's.
bool OwnsTerminal() {
  const int fd = OutputIsTerminal() ? STDOUT_FILENO : STDIN_FILENO;
  const pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

// Gives the terminal back (async-signal-safe): the session's leave bytes and
// the input settings of the start, once, and only while the program owns the
// terminal. What the program wants (currentMode, sessionActive) stays, so the
// terminal can be taken again after a stop.
void ReleaseTerminal() {
  if (!terminalTaken || !OwnsTerminal()) return;
  terminalTaken = 0;
  if (sessionActive) WriteAllRaw(leaveBytes, static_cast<size_t>(leaveLength));
  if (currentMode != 0) tcsetattr(STDIN_FILENO, TCSANOW, &modes[0]);
}

// Takes the terminal again after a stop or a spell in the background
// (async-signal-safe), when the program is in the foreground: its input
// mode, and the whole enter sequence (alternate screen, modes, bracketed
// paste, keypad), since whoever had the terminal meanwhile may have changed
// any of them. A run continued in the background leaves the terminal alone
// until it is found in the foreground (TakeTerminalIfForeground). The screen
// is repainted, at the size read again, either way.
void RetakeTerminal() {
  if (OwnsTerminal()) {
    const int mode = currentMode;
    if (mode != 0) tcsetattr(STDIN_FILENO, TCSANOW, &modes[mode]);
    if (sessionActive) {
      if (!terminalTaken) WriteAllRaw(saveBytes, static_cast<size_t>(saveLength));
      WriteAllRaw(enterBytes, static_cast<size_t>(enterLength));
    }
    if (mode != 0 || sessionActive) terminalTaken = 1;
    awayNoted = 0;
    terminalTakes = terminalTakes + 1;
  } else {
    awayNoted = 1;
  }
  repaintNoted = 1;
  WakeInputWait();
}

// Whether the terminal's settings now are the ones the program set: the
// flags and characters of its input mode. A shell that took the terminal
// while the run was stopped has put its own there.
bool SettingsAreOurs() {
  termios now {};
  if (tcgetattr(STDIN_FILENO, &now) != 0) return true;
  const termios& ours = modes[currentMode];
  constexpr tcflag_t local = ICANON | ECHO | ISIG | IEXTEN;
  constexpr tcflag_t input = ICRNL | IXON;
  return (now.c_lflag & local) == (ours.c_lflag & local) && (now.c_iflag & input) == (ours.c_iflag & input) &&
         now.c_cc[VMIN] == ours.c_cc[VMIN] && now.c_cc[VTIME] == ours.c_cc[VTIME];
}

// A fault of the instruction itself (a bad address, a division by zero, an
// illegal instruction), which happens again when the handler returns.
bool RepeatsOnReturn(int signal, const siginfo_t* info) {
  return info != nullptr && info->si_code > 0 &&
         (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL);
}

// A fatal signal: give the terminal back, then let the signal take its course
// as if no handler had been there. The action from before is put back (the
// default, or a crash reporter's handler) and gets the signal: a fault of the
// instruction by returning to it (so the crash and its address stay the real
// ones), anything else by raising the signal again, which SA_NODEFER lets
// through at once.
void OnFatalSignal(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  ReleaseTerminal();
  sessionActive = 0;
  currentMode = 0;
  sigaction(signal, &previousActions[signal], nullptr);
  if (!RepeatsOnReturn(signal, info)) raise(signal);
  errno = savedErrno;
}

// SIGCONT: after any stop (SIGSTOP, which cannot be caught, too), or when a
// run in the background is brought to the foreground. Whatever was shown
// meanwhile (the shell's notice) is painted over, and the terminal is taken
// again whole, as the shell may have changed its settings and modes.
void OnContinue(int) {
  const int savedErrno = errno;
  if (stopRetaken) {
    stopRetaken = 0;
  } else {
    RetakeTerminal();
  }
  errno = savedErrno;
}

void InstallStopHandler();

// Ctrl+Z: give the terminal back, stop, and on continuing take it again and
// have the screen repainted (in the foreground only; see RetakeTerminal).
// SIGCONT is held off meanwhile, so its handler never runs inside this one.
void OnStop(int) {
  const int savedErrno = errno;
  ReleaseTerminal();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, nullptr);
  raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  InstallStopHandler();
  RetakeTerminal();
  stopRetaken = 1;  // the continue handler, held off until now, runs next
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  resizeNoted = 1;
  WakeInputWait();
  errno = savedErrno;
}

// Installs handler for signal unless the signal was ignored when the process
// started (then it stays ignored, as the caller of the process wanted).
void InstallIfDefault(int signal, void (*handler)(int), int flags) {
  struct sigaction old {};
  if (sigaction(signal, nullptr, &old) != 0) return;
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

// The stop and continue handlers do not restart the call they interrupted: a
// read or wait that a stop cut short comes back with EINTR, so the program
// looks again at whether it is in the foreground before it reads on (a read
// restarted in the background would stop the run again, and one restarted
// after the shell took the typed keys would block with a blank screen).
void InstallStopHandler() {
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGCONT);
  action.sa_flags = 0;
  sigaction(SIGTSTP, &action, nullptr);
}

// Installs the fatal-signal handler for signal, keeping the action it
// replaces; a signal ignored at start stays ignored.
void InstallFatal(int signal) {
  struct sigaction old {};
  if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  previousActions[signal] = old;
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigaction(signal, &action, nullptr);
}

#if defined(__linux__) && defined(SYS_rt_sigaction) && \
    (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__))
// Signals 32 and 33 lie below SIGRTMIN: the C library keeps them for its
// threads (cancellation, and the set-user-ID calls made in every thread) and
// its sigaction refuses them, yet kill can send them, and their default
// action ends the process with the terminal left raw. A handler set with the
// system call itself is safe in this program: it runs one thread and never
// cancels a thread, changes its user IDs with threads about, or makes a
// timer that starts a thread, so the C library neither sends these signals
// nor has a handler of its own for them; one is installed only where the
// action is still the default, so a C library that did set one keeps it.
// The action in the kernel's own form (on these processors).
struct KernelAction {
  void* Handler;
  unsigned long Flags;
  void* Restorer;
  std::uint64_t Mask;
};

bool KernelSigaction(int signal, const KernelAction* action, KernelAction* old) {
  return ::syscall(SYS_rt_sigaction, signal, action, old, sizeof(std::uint64_t)) == 0;
}

// Gives the terminal back, then ends the process by the same signal under its
// default action (SA_NODEFER: the kill is delivered as it returns).
void OnReservedSignal(int signal, siginfo_t*, void*) {
  const int savedErrno = errno;
  ReleaseTerminal();
  sessionActive = 0;
  currentMode = 0;
  const KernelAction byDefault{};  // SIG_DFL
  KernelSigaction(signal, &byDefault, nullptr);
  ::kill(::getpid(), signal);
  errno = savedErrno;
}

// The action of a signal installed through the C library (SIGRTMIN's, or any
// fatal one's) is the model: its flags and its return path (the restorer the
// kernel needs on these processors), with the handler replaced.
void InstallReserved() {
  KernelAction model{};
  bool found = false;
  for (int signal : fatalSignals) {
    KernelAction now{};
    if (KernelSigaction(signal, nullptr, &now) && now.Handler == reinterpret_cast<void*>(OnFatalSignal)) {
      model = now;
      found = true;
      break;
    }
  }
  if (!found) return;
  for (int signal : {32, 33}) {
    if (signal >= SIGRTMIN) continue;
    KernelAction old{};
    if (!KernelSigaction(signal, nullptr, &old) || old.Handler != nullptr) continue;  // not SIG_DFL
    KernelAction action = model;
    action.Handler = reinterpret_cast<void*>(OnReservedSignal);
    action.Mask = 0;
    KernelSigaction(signal, &action, nullptr);
  }
}
#else
// Elsewhere (another system, or a processor whose kernel action has another
// form) signals the C library keeps for itself keep their default action.
void InstallReserved() {}
#endif

// An alternate stack for the handlers, unless one is set up already (a
// sanitizer's, which serves as well).
void EnsureAlternateStack() {
  stack_t current {};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t stack {};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
}

// The handlers are needed once the terminal has been changed.
void EnsureHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  EnsureAlternateStack();
  for (int signal : fatalSignals) InstallFatal(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX && signal < NSIG; ++signal) InstallFatal(signal);
  InstallReserved();
  if (struct sigaction old {}; sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) InstallStopHandler();
  InstallIfDefault(SIGCONT, OnContinue, 0);
}

// Copies bytes into a handler's buffer with the signals that read it held off.
void SetHandlerBytes(char* buffer, std::size_t capacity, volatile sig_atomic_t& length, std::string_view bytes) {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  const std::size_t n = std::min(bytes.size(), capacity);
  std::memcpy(buffer, bytes.data(), n);
  length = static_cast<sig_atomic_t>(n);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Waits until the program is in the terminal's foreground: a run started in
// the background writes nothing at all before that. Setting the terminal's
// own settings again changes nothing, but from the background the system
// stops the run there (SIGTTOU) and retries once it is continued, so this
// returns in the foreground (or at once where there is no job control: the
// signal ignored, or the terminal not the controlling one).
void WaitForForeground() {
  const int fd = OutputIsTerminal() ? STDOUT_FILENO : STDIN_FILENO;
  termios now {};
  while (!OwnsTerminal()) {
    if (tcgetattr(fd, &now) != 0 || tcsetattr(fd, TCSANOW, &now) == 0) return;
    if (errno != EINTR) return;
  }
}

}  // namespace

bool SaveInputSettings() {
  if (tcgetattr(STDIN_FILENO, &modes[0]) != 0) return false;
  termios& keys = modes[static_cast<int>(InputMode::Keys)];
  keys = modes[0];
  // ISIG off: no key is ever a signal, so a paste's bytes are data; the keys
  // that were signals are read and raised as such (SignalOfKey).
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN | ISIG);
  // IXON off: Ctrl+S and Ctrl+Q are keys, not a freeze of the output.
  keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  return true;
}

bool TerminalSize(int& width, int& height) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  width = ws.ws_col;
  height = ws.ws_row;
  return true;
}

void SetInputMode(InputMode mode) {
  if (!InputIsTerminal() || static_cast<int>(mode) == currentMode) return;
  EnsureHandlers();
  // The mode wanted is noted first; in the background the terminal is the
  // shell's, and the mode is set when the run is found in the foreground
  // again (TakeTerminalIfForeground). TCSANOW: keys typed ahead stay queued.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  currentMode = static_cast<int>(mode);
  if (OwnsTerminal()) {
    while (tcsetattr(STDIN_FILENO, TCSANOW, &modes[static_cast<int>(mode)]) != 0 && errno == EINTR) {
    }
    terminalTaken = mode != InputMode::Original || sessionActive;
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool TakeTerminalIfForeground() {
  if (!OwnsTerminal()) {
    awayNoted = 1;
    return false;
  }
  if (sessionActive || currentMode != 0) {
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    if (!terminalTaken || awayNoted || !SettingsAreOurs()) RetakeTerminal();
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  return true;
}

int SignalOfKey(unsigned char byte) {
  const termios& own = modes[0];
  if ((own.c_lflag & ISIG) == 0 || byte == _POSIX_VDISABLE) return 0;
  if (byte == own.c_cc[VINTR]) return SIGINT;
  if (byte == own.c_cc[VQUIT]) return SIGQUIT;
  if (byte == own.c_cc[VSUSP]) return SIGTSTP;
  return 0;
}

void RaiseKeySignal(int signal) {
  // As the terminal sends it: to the foreground process group, which is the
  // program's own whenever it reads a key; a terminal that is not the
  // controlling one sends nothing.
  if (tcgetpgrp(STDIN_FILENO) == getpgrp()) ::kill(0, signal);
}

InputMode CurrentInputMode() { return static_cast<InputMode>(static_cast<int>(currentMode)); }

void BeginSession(std::string_view save, std::string_view enter, std::string_view leave) {
  SetHandlerBytes(enterBytes, sizeof enterBytes, enterLength, enter);
  if (sessionActive) return;
  SetHandlerBytes(saveBytes, sizeof saveBytes, saveLength, save);
  SetHandlerBytes(leaveBytes, sizeof leaveBytes, leaveLength, leave);
  EnsureHandlers();
  WatchResize();
  WaitForForeground();
  WriteOut(std::string(save) + std::string(enter));
  sessionActive = 1;
  terminalTaken = 1;
}

bool TerminalOwned() { return terminalTaken != 0 && OwnsTerminal(); }

bool SessionActive() { return sessionActive != 0; }

void GiveBack() {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  if (terminalTaken && sessionActive && OwnsTerminal()) ++writeCalls;
  ReleaseTerminal();
  sessionActive = 0;
  currentMode = 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void WatchResize() {
  if (resizeWatched || !OutputIsTerminal()) return;
  resizeWatched = true;
  InstallIfDefault(SIGWINCH, OnResize, SA_RESTART);
}

bool TakeResize() {
  if (!resizeNoted) return false;
  resizeNoted = 0;
  return true;
}

bool TakeRepaint() {
  if (!repaintNoted) return false;
  repaintNoted = 0;
  return true;
}

unsigned TerminalTakes() { return static_cast<unsigned>(terminalTakes); }

bool WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    ++writeCalls;
    ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, -1);
      continue;
    }
    return false;
  }
  return true;
}

std::uint64_t WriteCalls() { return writeCalls; }

}  // namespace wConsole::detail
