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

struct Console {
  bool outputIsTerminal = false;
  bool inputIsTerminal = false;
  TextCodec codec;
  ScreenGrid grid;
  ScreenRenderer renderer;
  InputQueue input;              // bytes read from standard input and not yet used
  int terminalWidth = ScreenWidth;  // the terminal's own size
  int terminalHeight = ScreenHeight;
  bool noticeShown = false;  // the terminal shows the size notice
  bool touched = false;      // something was put on the screen
  bool engaged = false;      // the terminal shows the grid (a session or a frame)
  bool ended = false;        // the terminal has been given back
  bool broken = false;       // writing to the terminal failed for good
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
bool GridInUse() { return State().outputIsTerminal && !State().ended; }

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
      st.touched = true;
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
  State().noticeShown = false;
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

// Acts on a resize or a return from a stop noted since the last call.
void TakeTerminalChanges() {
  WatchResize();
  int width = 0, height = 0;
  if (TakeResize() && TerminalSize(width, height)) SetTerminalSize(width, height);
  if (TakeRepaint()) RepaintAll();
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
    st.broken = true;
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
  if (!GridInUse() || st.broken || !ScreenReachable()) return;
  const bool tooSmall = TerminalTooSmall();
  if (line != nullptr) {
    FitLine(*line, st.grid.Width());
    DrawLine(*line, st.grid);
  }
  st.grid.FinishStream();
  st.engaged = true;
  if (tooSmall) {
    if (st.noticeShown) return;
    st.noticeShown = true;
    st.renderer.Invalidate();  // the frame is repainted whole once the terminal is large enough
    WriteFrame(SizeNotice(st.codec, st.terminalWidth, st.terminalHeight, ScreenWidth, MinimumHeight));
    return;
  }
  const std::string frame = st.renderer.Frame(st.grid, st.terminalHeight);
  if (!frame.empty()) WriteFrame(frame);
}

// The terminal back as it was: a last frame, then the session's end.
void Finish() {
  if (console == nullptr) return;
  Console& st = State();
  if (!st.ended && st.outputIsTerminal && !st.broken && (st.engaged || st.touched) && !st.noticeShown &&
      ScreenReachable()) {
    st.grid.FinishStream();
    const std::string frame = st.renderer.Frame(st.grid, st.terminalHeight);
    if (!frame.empty()) WriteOut(frame);  // errors cannot be reported any more
  }
  st.ended = true;
  GiveBack();
}

void AtExit() { Finish(); }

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
  std::atexit(AtExit);
}

// Module start: before the program's first statement.
[[maybe_unused]] const bool moduleStarted = (StartModule(), true);

// Reads more input into the queue: what the terminal has (a terminal), or
// one byte (anything else, so nothing is taken that is not used). Waits at
// most timeoutMs; with -1 it waits as long as it takes and keeps the screen
// (and line, a line being edited) shown meanwhile, across resizes and stops.
FillResult Fill(int timeoutMs, LineEdit* line) {
  Console& st = State();
  for (;;) {
    if (timeoutMs < 0) Render(line);
    const WaitResult wait = WaitForInput(timeoutMs);
    if (wait == WaitResult::Timeout) return FillResult::Timeout;
    if (wait == WaitResult::Interrupted) continue;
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

[[noreturn]] void InputEnded() { throw std::runtime_error("standard input has ended"); }

// The next key that is not Ctrl+L (which repaints) and that the user could
// see the answer to; at the end of input the run ends.
DecodedKey NextKey(LineEdit* line) {
  Console& st = State();
  const FillFunction fill = [line](int timeoutMs) { return Fill(timeoutMs, line); };
  for (;;) {
    const std::optional<DecodedKey> key = TakeKey(st.input, fill);
    if (!key) InputEnded();
    if (key->Code == RepaintRequest) {
      RepaintAll();
      continue;
    }
    if (key->Code == PasteStart || key->Code == PasteEnd) {
      st.pasting = key->Code == PasteStart;
      st.pasteLineEnded = false;
      continue;
    }
    if (st.pasting && !TypedByPaste(*key, line)) continue;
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
  st.touched = true;
}

// A line typed at the terminal, through the line editor. The line end moves
// the cursor to the start of the next row, as the console's echo of Enter.
std::string EditLine() {
  Console& st = State();
  SetInputMode(InputMode::Keys);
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
  st.touched = true;
  return line.Text;
}

// A line from standard input that is not a terminal, shown as if typed.
std::string ReadPlainLine() {
  Console& st = State();
  const std::optional<std::string> line =
      TakePlainLine(st.input, [](int timeoutMs) { return Fill(timeoutMs, nullptr); });
  if (!line) InputEnded();
  std::string gbk = st.codec.ToGbk(*line);
  ShowLine(gbk);
  return gbk;
}

}  // namespace

bool ClearFrom(std::int16_t x, std::int16_t y) {
  if (!GridInUse()) return false;
  State().touched = true;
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
    State().touched = true;
  }
  if (lineEnd) std::cout << "\r\n" << std::flush;
}

std::uint8_t ReadKeyFrom(const KeySet& keys, bool mapKeypad) {
  SetInputMode(InputMode::Keys);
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

bool SetTitle(std::string_view title) {
  Console& st = State();
  if (!GridInUse()) return false;
  const std::string shown = st.codec.ToTerminal(title);
  // Alternate screen, bracketed paste, Alt as Esc + key, title stack pushed,
  // title, autowrap off, application keypad, cleared screen in the console's
  // default colours.
  const std::string enter = "\x1b[?1049h\x1b[?2004h\x1b[?1036h\x1b[22;0t\x1b]0;" + shown +
                            "\x07\x1b[?7l\x1b=\x1b[0;37;40m\x1b[H\x1b[2J";
  // Colours reset, cursor shown, autowrap on, keypad normal, paste and meta
  // modes off, title popped, main screen.
  static const char leave[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b>\x1b[?2004l\x1b[?1036l\x1b[23;0t\x1b[?1049l";
  if (SessionActive()) {
    BeginSession(enter, leave);  // keeps the new title for a return from a stop
    return WriteOut("\x1b]0;" + shown + "\x07");
  }
  int width = 0, height = 0;
  if (TerminalSize(width, height)) SetTerminalSize(width, height);
  BeginSession(enter, leave);
  st.renderer.AssumeBlank(st.grid.Width(), std::clamp(st.terminalHeight, 1, st.grid.Height()));
  st.noticeShown = false;
  st.engaged = true;
  return true;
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
