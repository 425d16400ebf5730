// wConsole on a POSIX terminal. The console's screen buffer is a grid in
// memory (ScreenGrid); std::cout writes into it through the stream buffer
// installed at module start, the direct operations change it, and the
// renderer shows it on the terminal just before the program waits for a key
// or a line, and at exit. When standard output is not a terminal, stream
// text goes to it as plain bytes and the direct operations do nothing.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <streambuf>

#include "ConsoleStats.h"
#include "KeyDecoder.h"
#include "ScreenGrid.h"
#include "ScreenRenderer.h"
#include "FullScreenSession.h"
#include "TextCodec.h"
#include "wConsole.h"

namespace wConsole {

namespace {

using namespace detail;

// Screen size when the terminal does not tell.
constexpr int DefaultWidth = 80;
constexpr int DefaultHeight = 25;

struct Console {
  bool outputIsTerminal = false;
  bool inputIsTerminal = false;
  TextCodec codec;
  ScreenGrid grid;
  ScreenRenderer renderer;
  std::string queue;     // bytes read from standard input and not yet used
  bool touched = false;  // something was put on the screen
  bool engaged = false;  // the terminal shows the grid (a session or a frame)
  bool ended = false;    // the terminal has been given back
  bool broken = false;   // writing to the terminal failed for good
  ConsoleStats stats;

  Console(const std::string& codeset, int width, int height)
      : codec(codeset), grid(width, height), renderer(codec) {}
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

// Shows the grid on the terminal: one frame, one write(2).
void Render() {
  Console& st = State();
  if (!GridInUse() || st.broken) return;
  WatchResize();
  int width = 0, height = 0;
  if (TakeResize() && TerminalSize(width, height)) {
    st.grid.Resize(width, height);
    st.renderer.Invalidate();
  }
  if (TakeRepaint()) st.renderer.Invalidate();
  st.grid.FinishStream();
  const std::string frame = st.renderer.Frame(st.grid);
  st.engaged = true;
  if (frame.empty()) return;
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

// The terminal back as it was: a last frame, then the session's end.
void Finish() {
  if (console == nullptr) return;
  Console& st = State();
  if (!st.ended && st.outputIsTerminal && !st.broken && (st.engaged || st.touched)) {
    st.grid.FinishStream();
    const std::string frame = st.renderer.Frame(st.grid);
    if (!frame.empty()) WriteOut(frame);  // errors cannot be reported any more
  }
  st.ended = true;
  GiveBack();
}

void AtExit() { Finish(); }

void StartModule() {
  StartTerminal();
  int width = DefaultWidth, height = DefaultHeight;
  if (OutputIsTerminal() && !TerminalSize(width, height)) {
    width = DefaultWidth;
    height = DefaultHeight;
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

enum class Fill { Got, Ended, Timeout };

// Reads more input into the queue: what the terminal has (a terminal), or
// one byte (anything else, so nothing is taken that is not used). Waits at
// most timeoutMs (-1: as long as it takes, repainting after a resize).
Fill FillQueue(int timeoutMs) {
  Console& st = State();
  for (;;) {
    const WaitResult wait = WaitForInput(timeoutMs);
    if (wait == WaitResult::Timeout) return Fill::Timeout;
    if (wait == WaitResult::Interrupted) {
      if (timeoutMs < 0) Render();
      continue;
    }
    char buffer[256];
    const long n = ReadInput(buffer, st.inputIsTerminal ? sizeof buffer : 1);
    if (n > 0) {
      st.queue.append(buffer, static_cast<std::size_t>(n));
      return Fill::Got;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return Fill::Ended;  // end of input, a hang-up (EIO) or no input at all
  }
}

// Takes what a terminal in key mode already holds, without waiting.
void DrainTerminalInput() {
  while (FillQueue(0) == Fill::Got) {
  }
}

[[noreturn]] void InputEnded() { throw std::runtime_error("standard input has ended"); }

// Puts a line that was read onto the screen, followed by its end.
void ShowLine(std::string_view gbk) {
  Console& st = State();
  if (!GridInUse()) return;
  st.grid.Stream(gbk);
  st.grid.Stream("\n");
  st.touched = true;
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

void WriteColor(std::string_view text, std::uint16_t colour, bool lineEnd) {
  if (GridInUse()) {
    State().grid.PutText(text, static_cast<std::uint16_t>(colour | 8));
    State().touched = true;
  }
  if (lineEnd) std::cout << '\n' << std::flush;
}

std::uint8_t ReadKeyFrom(const KeySet& keys, bool mapKeypad) {
  Console& st = State();
  SetInputMode(InputMode::Keys);
  const InputCoding coding = st.codec.Input();
  for (;;) {
    DecodedKey key = DecodeKey(st.queue, true, coding);
    if (key.Result == DecodedKey::Partial) {
      // The rest of an escape sequence or character follows at once, or not at all.
      if (FillQueue(EscapeWaitMilliseconds) == Fill::Got) continue;
      key = DecodeKey(st.queue, false, coding);
    }
    if (key.Result == DecodedKey::Key) {
      st.queue.erase(0, key.Length);
      if (key.Code == RepaintRequest) {
        st.renderer.Invalidate();
        continue;
      }
      const std::uint8_t code = MapKeypad(static_cast<std::uint8_t>(key.Code), mapKeypad);
      if (KeyAccepted(keys, code)) return code;
      continue;
    }
    Render();
    if (FillQueue(-1) == Fill::Ended) InputEnded();
  }
}

void WaitKey(bool enterEscOrSpace) {
  ReadKeyFrom(enterEscOrSpace ? KeySet{KeyEnter, KeyEsc, KeySpace} : KeySet{KeyEnter}, false);
  std::cout << '\n' << std::flush;
}

std::string ReadLine() {
  Console& st = State();
  if (CurrentInputMode() == InputMode::Keys) DrainTerminalInput();

  // A whole line typed ahead is taken from the queue (CR, LF or CR LF ends it).
  const std::size_t end = st.queue.find_first_of("\r\n");
  if (end != std::string::npos) {
    std::size_t used = end + 1;
    if (st.queue[end] == '\r' && used < st.queue.size() && st.queue[used] == '\n') ++used;
    const std::string line = st.codec.ToGbk(std::string_view(st.queue).substr(0, end));
    st.queue.erase(0, used);
    ShowLine(line);
    return line;
  }

  // The start of a line typed ahead is shown and continued by typing.
  std::string typedAhead = st.codec.ToGbk(st.queue);
  const bool anyTypedAhead = !st.queue.empty();
  st.queue.clear();
  if (GridInUse() && !typedAhead.empty()) {
    st.grid.Stream(typedAhead);
    st.touched = true;
  }
  Render();

  std::string rest;
  bool lineEnded = false;
  if (st.inputIsTerminal) {
    const InputMode before = CurrentInputMode();
    const int echoX = st.grid.CursorX();
    const int echoY = st.grid.CursorY();
    SetInputMode(InputMode::Line);
    bool failed = false;
    for (;;) {
      const WaitResult wait = WaitForInput(-1);
      if (wait == WaitResult::Interrupted) {
        Render();
        continue;
      }
      char buffer[512];
      const long n = ReadInput(buffer, sizeof buffer);
      if (n > 0) {
        rest.append(buffer, static_cast<std::size_t>(n));
        // In line mode the terminal turns Enter into LF. A CR can still come:
        // keys that arrived while key mode was on are handed over as they
        // were received when the mode changes, and there CR is Enter.
        if (rest.find_first_of("\r\n") != std::string::npos) {
          lineEnded = true;
          break;
        }
        continue;
      }
      if (n == 0) break;  // Ctrl+D: the line ends here (an empty line at its start)
      if (errno == EINTR || errno == EAGAIN) continue;
      failed = true;
      break;
    }
    SetInputMode(before);
    if (failed) InputEnded();
    if (lineEnded) {
      const std::size_t newline = rest.find_first_of("\r\n");
      std::size_t used = newline + 1;
      if (rest[newline] == '\r' && used < rest.size() && rest[used] == '\n') ++used;
      st.queue.append(rest, used, std::string::npos);
      rest.erase(newline);
    }
    std::string line = st.codec.ToGbk(rest);
    if (GridInUse()) {
      st.grid.Stream(line);
      st.grid.Stream("\n");
      st.touched = true;
      st.renderer.NoteLineEcho(echoX, echoY, lineEnded, lineEnded && echoY == st.grid.Height() - 1);
    }
    return typedAhead + line;
  }

  // Standard input that is not a terminal: byte by byte up to the line end.
  bool anyRead = anyTypedAhead;
  for (;;) {
    if (st.queue.empty() && FillQueue(-1) == Fill::Ended) break;
    const char c = st.queue.front();
    st.queue.erase(0, 1);
    anyRead = true;
    if (c == '\n') {
      lineEnded = true;
      break;
    }
    if (c == '\r') {
      lineEnded = true;
      if (st.queue.empty()) FillQueue(0);
      if (!st.queue.empty() && st.queue.front() == '\n') st.queue.erase(0, 1);
      break;
    }
    rest += c;
  }
  if (!anyRead) InputEnded();
  const std::string line = st.codec.ToGbk(rest);
  ShowLine(line);
  return typedAhead + line;
}

bool SetTitle(std::string_view title) {
  Console& st = State();
  if (!GridInUse()) return false;
  const std::string shown = st.codec.ToTerminal(title);
  // Alternate screen, title stack pushed, title, autowrap off, application
  // keypad, cleared screen.
  const std::string enter = "\x1b[?1049h\x1b[22;0t\x1b]0;" + shown + "\x07\x1b[?7l\x1b=\x1b[H\x1b[2J";
  // Colours reset, cursor shown, autowrap on, keypad normal, title popped,
  // main screen.
  static const char leave[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b>\x1b[23;0t\x1b[?1049l";
  if (SessionActive()) {
    BeginSession(enter, leave);  // keeps the new title for a return from a stop
    return WriteOut("\x1b]0;" + shown + "\x07");
  }
  int width = 0, height = 0;
  if (TerminalSize(width, height) && (width != st.grid.Width() || height != st.grid.Height())) {
    st.grid.Resize(width, height);
  }
  BeginSession(enter, leave);
  st.renderer.AssumeBlank(st.grid.Width(), st.grid.Height());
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
