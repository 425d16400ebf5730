// wConsole on a POSIX terminal. The console's screen buffer is a grid in
// memory (ScreenGrid); std::cout writes into it through the stream buffer
// installed at module start, the direct operations change it, and the
// renderer shows it on the terminal just before the program waits for a key
// or a line, and at exit. When standard output is not a terminal, stream
// text goes to it as plain bytes and the direct operations do nothing.
//
// Input from a terminal is read raw, key by key, into the input queue; a
// typed line is edited by the program's own line editor, drawn in the grid,
// so what the screen shows is always what is read.
#include <cerrno>
#include <csignal>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <streambuf>

#include "ConsoleStats.h"
#include "InputQueue.h"
#include "KeyDecoder.h"
#include "LineEditor.h"
#include "ScreenGrid.h"
#include "ScreenRenderer.h"
#include "FullScreenSession.h"
#include "TerminalTitle.h"
#include "TextCodec.h"
#include "wConsole.h"

namespace wConsole {

namespace {

using namespace detail;

// Screen size when the terminal does not tell, which is also the least size
// of the grid, the console's window: 80 columns, rows 0 to 24.
constexpr int ScreenWidth = 80;
constexpr int ScreenHeight = 25;
// The least terminal that shows the screens: no screen draws on the grid's
// last row, so a terminal one row shorter (80 x 24, the common default)
// shows every screen whole.
constexpr int MinimumHeight = ScreenHeight - 1;
// How often a run looks at its terminal while it waits for a key: in the
// background whether it is in the foreground again, in the foreground
// whether it still is and whether the terminal's settings are still its own
// (a stop it could not see, a shell that took the terminal meanwhile). A
// look is two system calls: no measurable work.
constexpr int LookMilliseconds = 100;

// Where the terminal stands in the console's life, as one state.
enum class Stage {
  Blank,    // nothing has been put on the grid or shown yet
  Drawn,    // the grid holds text the terminal has not been shown
  Shown,    // the terminal shows the grid (a session or a frame)
  Notice,   // the terminal shows the size notice instead of the grid
  Broken,   // writing to the terminal failed for good
  Ended,    // the terminal has been given back
};

struct Console {
  bool outputIsTerminal = false;
  bool inputIsTerminal = false;
  TextCodec codec;
  ScreenGrid grid;
  ScreenRenderer renderer;
  InputQueue input;              // bytes read from standard input and not yet used
  int terminalWidth = ScreenWidth;  // the terminal's own size
  int terminalHeight = ScreenHeight;
  Stage stage = Stage::Blank;
  std::string title;         // the window's name, also for the session's start
  bool pasting = false;      // inside a bracketed paste
  bool pasteLineEnded = false;  // the paste reached a line end: the rest is dropped
  ConsoleStats stats;

  Console(const std::string& codeset, int width, int height)
      : codec(codeset),
        grid(std::max(width, ScreenWidth), std::max(height, ScreenHeight)),
        renderer(codec),
        input(codec.Input()),
        terminalWidth(width),
        terminalHeight(height) {}
};

Console* console = nullptr;

Console& State() { return *console; }

// True while screen output goes into the grid.
bool GridInUse() { return State().outputIsTerminal && State().stage != Stage::Ended; }

// Something was put on the grid: the terminal is to show it at the latest
// when the console ends.
void Touch() {
  if (State().stage == Stage::Blank) State().stage = Stage::Drawn;
}

// std::cout's buffer: unbuffered, so every write statement reaches the grid
// (or the redirection) at once, and the cursor is always up to date.
class ConsoleStreamBuf : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    Console& st = State();
    if (GridInUse()) {
      st.grid.Stream(std::string_view(s, static_cast<std::size_t>(n)));
      Touch();
      return n;
    }
    if (st.outputIsTerminal) {
      // After the session: text for the terminal as it is, in its encoding.
      std::string text = st.codec.ToTerminal(std::string_view(s, static_cast<std::size_t>(n)), true);
      return WriteOut(text) ? n : 0;
    }
    return WriteOut(std::string_view(s, static_cast<std::size_t>(n))) ? n : 0;
  }

  int sync() override { return 0; }
};

// The next frame repaints everything (or the notice, while it is shown).
void RepaintAll() {
  State().renderer.Invalidate();
  if (State().stage == Stage::Notice) State().stage = Stage::Shown;
}

// The terminal now measures width x height. The grid follows it but never
// gets smaller than the screens need.
void SetTerminalSize(int width, int height) {
  Console& st = State();
  st.terminalWidth = width;
  st.terminalHeight = height;
  const int gridWidth = std::max(width, ScreenWidth);
  const int gridHeight = std::max(height, ScreenHeight);
  if (gridWidth != st.grid.Width() || gridHeight != st.grid.Height()) st.grid.Resize(gridWidth, gridHeight);
  RepaintAll();
}

// The size read again from the terminal, and everything repainted: a resize
// while the run was stopped or in the background sent it no signal.
void RereadSizeAndRepaint() {
  int width = 0, height = 0;
  if (TerminalSize(width, height)) SetTerminalSize(width, height);
  RepaintAll();
}

// Acts on a resize or a return from a stop noted since the last call.
void TakeTerminalChanges() {
  WatchResize();
  const bool resized = TakeResize();
  const bool repaint = TakeRepaint();
  if (resized || repaint) RereadSizeAndRepaint();
}

// While the terminal is smaller than the screens, it shows a notice instead
// of them; a key typed then answers nothing the user could see, and is
// dropped.
bool TerminalTooSmall() {
  Console& st = State();
  if (!GridInUse()) return false;
  TakeTerminalChanges();
  return st.terminalWidth < ScreenWidth || st.terminalHeight < MinimumHeight;
}

void WriteFrame(const std::string& frame) {
  Console& st = State();
  const std::uint64_t before = WriteCalls();
  const bool ok = WriteOut(frame);
  ++st.stats.Frames;
  st.stats.FrameBytes += frame.size();
  st.stats.FrameWrites += WriteCalls() - before;
  if (!ok) {
    // The terminal is gone: a failed write of the program's output stream,
    // which ends the run (std::cout throws when its exceptions are on).
    st.stage = Stage::Broken;
    std::cout.setstate(std::ios::badbit);
  }
}

// Whether frames reach the user: never while a stopped or background run
// has given the terminal to the shell.
bool ScreenReachable() { return !SessionActive() || TerminalOwned(); }

// Shows the grid on the terminal (with line, a line being edited, drawn into
// it first): one frame, one write(2). A terminal too small for the screens
// gets the size notice instead.
void Render(LineEdit* line = nullptr) {
  Console& st = State();
  if (!GridInUse() || st.stage == Stage::Broken || !ScreenReachable()) return;
  const bool tooSmall = TerminalTooSmall();
  if (line != nullptr) {
    FitLine(*line, st.grid.Width());
    DrawLine(*line, st.grid);
  }
  st.grid.FinishStream();
  if (tooSmall) {
    if (st.stage == Stage::Notice) return;
    st.stage = Stage::Notice;
    st.renderer.Invalidate();  // the frame is repainted whole once the terminal is large enough
    WriteFrame(SizeNotice(st.codec, st.terminalWidth, st.terminalHeight, ScreenWidth, MinimumHeight));
    return;
  }
  st.stage = Stage::Shown;
  const std::string frame = st.renderer.Frame(st.grid, st.terminalHeight);
  if (!frame.empty()) WriteFrame(frame);
}

// The terminal back as it was: a last frame, then the session's end.
void Finish() {
  if (console == nullptr) return;
  Console& st = State();
  if (st.outputIsTerminal && (st.stage == Stage::Drawn || st.stage == Stage::Shown) && ScreenReachable()) {
    st.grid.FinishStream();
    const std::string frame = st.renderer.Frame(st.grid, st.terminalHeight);
    if (!frame.empty()) WriteOut(frame);  // errors cannot be reported any more
  }
  st.stage = Stage::Ended;
  GiveBack();
}

void AtExit() { Finish(); }

// The end of the process through exit gives the terminal back too, from the
// first change to it on (the session, or keys read without one).
void HandleExit() {
  static const bool handled = std::atexit(AtExit) == 0;
  (void)handled;
}

void KeysMode() {
  HandleExit();
  SetInputMode(InputMode::Keys);
}

void StartModule() {
  StartTerminal();
  int width = ScreenWidth, height = ScreenHeight;
  if (OutputIsTerminal() && !TerminalSize(width, height)) {
    width = ScreenWidth;
    height = ScreenHeight;
  }
  // Created once and never destroyed: the stream buffer and the exit
  // handler use it until the very end of the process.
  console = new Console(TerminalCodeset(), width, height);
  console->outputIsTerminal = OutputIsTerminal();
  console->inputIsTerminal = InputIsTerminal();
  static ConsoleStreamBuf* streamBuf = new ConsoleStreamBuf;
  std::cout.rdbuf(streamBuf);
  // std::cout holds nothing back any more, so std::cerr need not flush it
  // first; untied, a report on std::cerr also works once std::cout has
  // failed (which would otherwise throw again from inside the report).
  std::cerr.tie(nullptr);
  // Output to a pipe whose reader is gone fails like any other failed write
  // (the run ends with exit code 1 and a report) instead of killing the
  // process without a word.
  std::signal(SIGPIPE, SIG_IGN);
}

// Module start, before the program's first statement: the console's handles
// (what standard input and output are, the terminal's settings, std::cout
// drawing onto the grid). The session itself begins at BeginSession.
[[maybe_unused]] const bool moduleStarted = (StartModule(), true);

// Reads more input into the queue: what the terminal has (a terminal), or
// one byte (anything else, so nothing is taken that is not used). Waits at
// most timeoutMs (-1: as long as it takes); a wait without a limit comes
// back Interrupted on a resize or a return from a stop, so that the caller
// shows the screen again before it waits on.
//
// A terminal is read only while the program is in its foreground, looked at
// on every wake-up: in the background its input is the shell's (and a read
// would stop the run). There the wait is for a signal (continued, resized)
// or the next look, since a shell's fg of a job running in the background
// sends no signal; once found in the foreground, the terminal is taken again
// and the wait comes back Interrupted, so the screen is repainted whole
// before a key is read.
FillResult Fill(int timeoutMs) {
  Console& st = State();
  for (;;) {
    // The terminal taken again (here, or by a signal handler meanwhile): the
    // screen is shown again before a key is read.
    const unsigned takes = TerminalTakes();
    const auto retaken = [&] { return timeoutMs < 0 && TerminalTakes() != takes; };
    if (st.inputIsTerminal && !TakeTerminalIfForeground()) {
      if (timeoutMs >= 0) return FillResult::Timeout;
      WaitForWake(LookMilliseconds);
      continue;
    }
    if (retaken()) return FillResult::Interrupted;
    const bool looking = st.inputIsTerminal && timeoutMs < 0;
    const WaitResult wait = WaitForInput(looking ? LookMilliseconds : timeoutMs);
    if (wait == WaitResult::Timeout) {
      if (looking) continue;
      return FillResult::Timeout;
    }
    if (wait == WaitResult::Interrupted) {
      if (timeoutMs < 0) return FillResult::Interrupted;
      continue;
    }
    if (st.inputIsTerminal && !TakeTerminalIfForeground()) continue;  // keys typed for the shell
    if (retaken()) return FillResult::Interrupted;
    char buffer[4096];
    const long n = ReadInput(buffer, st.inputIsTerminal ? sizeof buffer : 1);
    if (n > 0) {
      st.input.Append(std::string_view(buffer, static_cast<std::size_t>(n)));
      return FillResult::Got;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return FillResult::Ended;  // end of input, a hang-up (EIO) or no input at all
  }
}

// Whether a key inside a bracketed paste is typed: a paste never answers a
// question, so only a line being edited takes its characters, up to its first
// line end (which does not end the line: the user checks it and presses
// Enter); the rest of the paste is dropped.
bool TypedByPaste(const DecodedKey& key, const LineEdit* line) {
  Console& st = State();
  if (line == nullptr || st.pasteLineEnded) return false;
  if (key.Code == KeyEnter) {
    st.pasteLineEnded = true;
    return false;
  }
  return key.TextLength > 0 && key.Control == 0;
}

// Told to the player by the program as a keyboard that can be read no more.
[[noreturn]] void InputEnded() { throw std::ios_base::failure("standard input has ended"); }

// The next key that is not Ctrl+L (which repaints) and that the user could
// see the answer to; at the end of input the run ends.
DecodedKey NextKey(LineEdit* line) {
  Console& st = State();
  const FillFunction fill = [line](int timeoutMs) {
    if (timeoutMs < 0) Render(line);  // the screen as it stands, before each wait for the user
    return Fill(timeoutMs);
  };
  for (;;) {
    const std::optional<DecodedKey> key = TakeKey(st.input, fill);
    if (!key) InputEnded();
    if (key->Code == PasteStart || key->Code == PasteEnd) {
      st.pasting = key->Code == PasteStart;
      st.pasteLineEnded = false;
      continue;
    }
    if (st.pasting && !TypedByPaste(*key, line)) continue;
    // Outside a paste, the keys that were signals are signals still; inside
    // one, a byte the user made a signal character (stty intr q) is text.
    if (const int signal = st.inputIsTerminal && !st.pasting ? SignalOfKey(key->Byte) : 0; signal != 0) {
      RaiseKeySignal(signal);
      continue;
    }
    if (key->Code == RepaintRequest) {
      RereadSizeAndRepaint();
      continue;
    }
    if (st.inputIsTerminal && TerminalTooSmall()) continue;
    return *key;
  }
}

// Puts a line that was read onto the screen, followed by its end.
void ShowLine(std::string_view gbk) {
  Console& st = State();
  if (!GridInUse()) return;
  st.grid.Stream(gbk);
  st.grid.Stream("\n");
  Touch();
}

// A line typed at the terminal, through the line editor. The line end moves
// the cursor to the start of the next row, as the console's echo of Enter.
std::string EditLine() {
  Console& st = State();
  KeysMode();
  st.grid.FinishStream();
  LineEdit line = StartLine(st.grid);
  for (;;) {
    const DecodedKey key = NextKey(&line);
    const std::string typed = key.TextLength > 0 ? st.codec.ToGbk(key.TextView()) : std::string();
    FitLine(line, st.grid.Width());
    if (ApplyKey(line, key, typed, st.grid.Width()) == EditStep::Ended) break;
    DrawLine(line, st.grid);
  }
  DrawLine(line, st.grid);
  st.grid.GotoXY(line.OriginX + static_cast<int>(line.Text.size()), line.OriginY);
  st.grid.Stream("\n");
  Touch();
  return line.Text;
}

// A line from standard input that is not a terminal, shown as if typed.
std::string ReadPlainLine() {
  Console& st = State();
  const std::optional<std::string> line =
      TakePlainLine(st.input, [](int timeoutMs) {
        if (timeoutMs < 0) Render();
        return Fill(timeoutMs);
      });
  if (!line) InputEnded();
  std::string gbk = st.codec.ToGbk(*line);
  ShowLine(gbk);
  return gbk;
}

}  // namespace

bool ClearFrom(std::int16_t x, std::int16_t y) {
  if (!GridInUse()) return false;
  Touch();
  return State().grid.ClearFrom(x, y);
}

bool GotoXY(std::int16_t x, std::int16_t y) {
  if (!GridInUse()) return false;
  return State().grid.GotoXY(x, y);
}

bool SetCursorCoord(PackedCoord coord) {
  return GotoXY(static_cast<std::int16_t>(coord & 0xFFFF), static_cast<std::int16_t>(coord >> 16));
}

bool WhereXY(std::int16_t& x, std::int16_t& y) {
  if (!GridInUse()) return false;
  ScreenGrid& grid = State().grid;
  grid.FinishStream();
  x = static_cast<std::int16_t>(grid.CursorX());
  y = static_cast<std::int16_t>(grid.CursorY());
  return true;
}

bool GetCursorCoord(PackedCoord& coord) {
  std::int16_t x = 0, y = 0;
  if (!WhereXY(x, y)) return false;
  coord = PackCoord(x, y);
  return true;
}

// Line ends are CR LF, as the console stream's write-line gives them.
void WriteColor(std::string_view text, std::uint16_t colour, bool lineEnd) {
  if (GridInUse()) {
    State().grid.PutText(text, static_cast<std::uint16_t>(colour | 8));
    Touch();
  }
  if (lineEnd) std::cout << "\r\n" << std::flush;
}

std::uint8_t ReadKeyFrom(const KeySet& keys, bool mapKeypad) {
  KeysMode();
  for (;;) {
    const std::uint8_t code = MapKeypad(static_cast<std::uint8_t>(NextKey(nullptr).Code), mapKeypad);
    if (KeyAccepted(keys, code)) return code;
  }
}

void WaitKey(bool enterEscOrSpace) {
  ReadKeyFrom(enterEscOrSpace ? KeySet{KeyEnter, KeyEsc, KeySpace} : KeySet{KeyEnter}, false);
  std::cout << "\r\n" << std::flush;
}

std::string ReadLine() { return State().inputIsTerminal ? EditLine() : ReadPlainLine(); }

namespace {

// The private modes the session changes (autowrap, meta sends escape,
// bracketed paste) and the cursor's visibility, which the leave bytes set,
// saved with xterm's CSI ? Pm s before the session changes them and restored
// with CSI ? Pm r at its end, so the user's own settings come back (xterm,
// rxvt-unicode, and others). A terminal that knows no saved modes ignores
// both, and keeps what the leave bytes set before the restore: each mode's
// usual default. The keypad (ESC = / ESC >, or mode 66) is saved by no
// terminal and ends in normal mode, which is what shells expect.
constexpr std::string_view SavedModes = "7;25;1036;2004";

// Whether the window is named: only where its old name comes back at the end.
bool TitleShown() {
  static const bool shown = TitleComesBack([](const char* name) {
    const char* value = std::getenv(name);
    return std::string_view(value != nullptr ? value : "");
  });
  return shown;
}

// The cursor's colour for the session: the session paints every cell black,
// and a terminal that draws its cursor in its own text colour (rxvt-unicode
// with its light colours: black) would show none. A middle grey shows on
// black, and on a light or dark background of the user's own where a
// terminal cannot reset the colour at the end (rxvt-unicode knows no OSC
// 112, the reset to the user's colour).
constexpr std::string_view CursorColour = "\x1b]12;#808080\x07";
constexpr std::string_view CursorColourReset = "\x1b]112\x07";

// The user's modes saved: where the session starts, and again on a return
// to the foreground after it gave the terminal back.
std::string SaveBytes() { return "\x1b[?" + std::string(SavedModes) + "s"; }

// The bytes that enter the session, on its start and on every return to the
// foreground: alternate screen, bracketed paste, Alt as Esc + key, the title
// pushed and the window's name (where it comes back), autowrap off,
// application keypad, the cursor's colour, cleared screen in the console's
// default colours.
std::string EnterBytes() {
  Console& st = State();
  std::string enter = "\x1b[?1049h\x1b[?2004h\x1b[?1036h";
  if (TitleShown()) {
    enter += "\x1b[22;0t";
    if (!st.title.empty()) enter += "\x1b]0;" + st.codec.ToTerminal(st.title) + "\x07";
  }
  return enter + "\x1b[?7l\x1b=" + std::string(CursorColour) + "\x1b[0;37;40m\x1b[H\x1b[2J";
}

// The bytes that leave it: colours reset, the program's screen cleared and
// the cursor home (so a terminal without an alternate screen leaves the
// prompt on a clean line), the defaults of the modes (cursor shown,
// autowrap on, keypad normal, paste and meta modes off), the cursor's own
// colour, title popped, main screen, and the user's own modes restored over
// the defaults.
std::string LeaveBytes() {
  std::string leave = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?7h\x1b>\x1b[?2004l\x1b[?1036l" + std::string(CursorColourReset);
  if (TitleShown()) leave += "\x1b[23;0t";
  return leave + "\x1b[?1049l\x1b[?" + std::string(SavedModes) + "r";
}

}  // namespace

void BeginSession() {
  Console& st = State();
  HandleExit();
  if (!GridInUse() || SessionActive()) return;
  int width = 0, height = 0;
  if (TerminalSize(width, height)) SetTerminalSize(width, height);
  detail::BeginSession(SaveBytes(), EnterBytes(), LeaveBytes());
  st.renderer.AssumeBlank(st.grid.Width(), std::clamp(st.terminalHeight, 1, st.grid.Height()));
  st.stage = Stage::Shown;
}

// The name is kept for the session's start and a return from a stop; the
// window shows it only where the terminal gives the old name back.
bool SetTitle(std::string_view title) {
  Console& st = State();
  if (!GridInUse()) return false;
  st.title = std::string(title);
  if (!SessionActive()) return true;  // the session's start names the window
  detail::BeginSession(SaveBytes(), EnterBytes(), LeaveBytes());  // the name again after a return from a stop
  if (!TerminalOwned() || !TitleShown()) return true;
  return WriteOut("\x1b]0;" + st.codec.ToTerminal(title) + "\x07");
}

void EndSession() { Finish(); }

namespace detail {

ConsoleStats Stats() {
  ConsoleStats stats = State().stats;
  stats.AllWrites = WriteCalls();
  return stats;
}

}  // namespace detail

}  // namespace wConsole
