// wConsole on a Windows console: each operation is one or two calls of the
// console interface, on the standard input handle fetched once at module
// start and on the screen the run draws on (ConsoleSession_win32.cpp: the
// user's console until BeginSession, then the program's own screen buffer). Plain text goes through std::cout, which on a console
// writes with WriteConsoleA to that same screen and flushes after every write
// statement, so stream text has reached the screen before any direct
// operation reads or sets the cursor.
//
// Keys come from the console's input queue as key events; typed lines come
// through std::cin with the console's own line input (echo, editing) left as
// it is. Standard input that is no console (a pipe or a file, as in a
// scripted run) is read byte by byte instead, keys decoded by the same rules
// as a terminal's bytes on the other platforms.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <iostream>
#include <optional>
#include <streambuf>
#include <stdexcept>
#include <string>

#include "ConsoleSession.h"
#include "InputQueue.h"
#include "KeyDecoder.h"
#include "StandardHandles.h"
#include "wConsole.h"

namespace wConsole {

namespace {

using namespace detail;

// Module start, before the application's first statement: the input handle,
// the stream handed to the console at the end of every write statement, and
// std::cin reading typed lines from a console (below). The results are not
// checked: without a console every direct operation fails later, which is its
// documented answer.
const HANDLE InputHandle = GetStdHandle(STD_INPUT_HANDLE);

HANDLE Screen() { return static_cast<HANDLE>(ScreenOutput()); }

// Typed lines from a console: the console's own line input (echo, editing,
// nothing delivered before Enter) read with ReadFile, as the C runtime reads
// it, but without the runtime's end-of-file latch: Ctrl+Z at a prompt makes
// that one read come back empty, and the next prompt reads on. CR LF becomes
// LF; a Ctrl+Z inside a line ends the line's text there.
class ConsoleLineBuf : public std::streambuf {
 public:
  // True when the console could not be read at all (not just Ctrl+Z).
  bool Failed() const { return failed_; }

 protected:
  int_type underflow() override {
    while (gptr() == egptr()) {
      std::size_t length = 0;
      if (heldCarriageReturn_) buffer_[length++] = '\r';
      heldCarriageReturn_ = false;
      DWORD got = 0;
      if (!ReadFile(InputHandle, buffer_ + length, static_cast<DWORD>(sizeof buffer_ - length), &got, nullptr)) {
        failed_ = true;
        return traits_type::eof();
      }
      if (got == 0) {
        if (length == 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + length);  // a CR held back stays
        break;
      }
      failed_ = false;
      setg(buffer_, buffer_, buffer_ + Filter(length + got));
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  // Drops CR before LF and whatever follows a Ctrl+Z up to the line end;
  // holds back a CR at the very end, whose LF may come with the next read.
  std::size_t Filter(std::size_t length) {
    std::size_t kept = 0;
    bool cut = false;
    for (std::size_t i = 0; i < length; ++i) {
      const char c = buffer_[i];
      if (c == '\x1a') cut = true;
      if (c == '\n') cut = false;
      if (cut) continue;
      if (c == '\r' && i + 1 == length) {
        heldCarriageReturn_ = true;
      } else if (!(c == '\r' && buffer_[i + 1] == '\n')) {
        buffer_[kept++] = c;
      }
    }
    return kept;
  }

  char buffer_[1024];
  bool heldCarriageReturn_ = false;
  bool failed_ = false;
};

// Created once and never destroyed: std::cin uses it to the very end.
ConsoleLineBuf* const ConsoleLines = new ConsoleLineBuf;

[[maybe_unused]] const bool ModuleStarted = [] {
  StartTerminal();
  StartConsoleOutput();
  std::cout.setf(std::ios::unitbuf);
  if (InputIsTerminal()) std::cin.rdbuf(ConsoleLines);
  return true;
}();

COORD Unpack(PackedCoord coord) {
  return COORD{static_cast<SHORT>(coord & 0xFFFFu), static_cast<SHORT>(coord >> 16)};
}

// CR LF through the stream, handed to the console at once.
void EndLine() { std::cout << std::endl; }

// Told to the player by the program as a keyboard that can be read no more.
[[noreturn]] void InputEnded() { throw std::ios_base::failure("standard input has ended or cannot be read"); }

// --- Standard input that is a console: key events.

std::uint8_t NextConsoleKey() {
  for (;;) {
    INPUT_RECORD record{};
    DWORD read = 0;
    // Waits until an event is queued and takes it; nothing is echoed. A
    // console that cannot be read any more ends the run rather than spin.
    if (!ReadConsoleInputA(InputHandle, &record, 1, &read)) InputEnded();
    // Key releases, mouse, focus, menu and buffer-size events are dropped.
    // The repeat count is ignored: each key-down event is one press.
    if (read == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
      return static_cast<std::uint8_t>(record.Event.KeyEvent.wVirtualKeyCode & 0xFF);
    }
  }
}

// Ctrl+Z at a prompt ends the console's input for that one read only: it
// counts as an empty line, and reading goes on afterwards. A line cut short
// by the end of input is the line typed so far. Any other failure ends the
// run.
std::string NextConsoleLine() {
  std::string line;
  if (std::getline(std::cin, line)) return line;
  if (std::cin.eof() && !std::cin.bad() && !ConsoleLines->Failed()) {
    std::cin.clear();
    return line;
  }
  InputEnded();
}

// --- Standard input that is no console: bytes, in the shared input queue.

InputQueue Pending(InputCoding::Gbk);

// Reads one more byte into the queue, one at a time so that nothing is taken
// from standard input that is not used. Waits at most timeoutMs (-1: as long
// as it takes).
FillResult FillPending(int timeoutMs) {
  if (WaitForInput(timeoutMs) == WaitResult::Timeout) return FillResult::Timeout;
  char byte = 0;
  if (ReadInput(&byte, 1) != 1) return FillResult::Ended;
  Pending.Append(std::string_view(&byte, 1));
  return FillResult::Got;
}

std::uint8_t NextByteKey() {
  for (;;) {
    const std::optional<DecodedKey> key = TakeKey(Pending, FillPending);
    if (!key) InputEnded();
    // A console has nothing to repaint: Ctrl+L is no key here, and neither
    // are the bounds of a terminal's paste.
    if (key->Code < RepaintRequest) return static_cast<std::uint8_t>(key->Code);
  }
}

std::string NextByteLine() {
  const std::optional<std::string> line = TakePlainLine(Pending, FillPending);
  if (!line) InputEnded();
  return *line;
}

}  // namespace

bool ClearFrom(std::int16_t x, std::int16_t y) {
  const COORD largest = GetLargestConsoleWindowSize(Screen());
  // The largest window's worth of cells less x * y (every caller passes
  // column 0), formed in 32-bit arithmetic.
  const std::int32_t count = std::int32_t{largest.X} * largest.Y - std::int32_t{x} * y;
  DWORD written = 0;
  // Blanks from (x, y) on, through the following rows up to the end of the
  // buffer; colours stay, the cursor stays, nothing scrolls.
  if (!FillConsoleOutputCharacterA(Screen(), ' ', static_cast<DWORD>(count), COORD{x, y}, &written)) return false;
  return GotoXY(x, y);
}

bool GotoXY(std::int16_t x, std::int16_t y) {
  // A cell outside the screen buffer is refused and the cursor stays.
  return SetConsoleCursorPosition(Screen(), COORD{x, y}) != FALSE;
}

bool SetCursorCoord(PackedCoord coord) { return SetConsoleCursorPosition(Screen(), Unpack(coord)) != FALSE; }

bool WhereXY(std::int16_t& x, std::int16_t& y) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(Screen(), &info)) return false;
  x = info.dwCursorPosition.X;
  y = info.dwCursorPosition.Y;
  return true;
}

bool GetCursorCoord(PackedCoord& coord) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(Screen(), &info)) return false;
  coord = PackCoord(info.dwCursorPosition.X, info.dwCursorPosition.Y);
  return true;
}

void WriteColor(std::string_view text, std::uint16_t colour, bool lineEnd) {
  PackedCoord start = 0;
  GetCursorCoord(start);
  const COORD cell = Unpack(start);
  const DWORD length = static_cast<DWORD>(text.size());
  DWORD written = 0;
  // The text and then its colour go into the cells from the cursor on,
  // continuing on the next row at the right edge, never scrolling. The cursor
  // then moves along its own row by the byte count; a column past the right
  // edge is refused and the cursor stays at the start of the text.
  WriteConsoleOutputCharacterA(Screen(), text.data(), length, cell, &written);
  FillConsoleOutputAttribute(Screen(), static_cast<WORD>(colour | 8), length, cell, &written);
  SetCursorCoord(PackCoord(static_cast<std::int16_t>(static_cast<std::uint16_t>(cell.X) + length), cell.Y));
  if (lineEnd) EndLine();
}

std::uint8_t ReadKeyFrom(const KeySet& keys, bool mapKeypad) {
  for (;;) {
    const std::uint8_t code = MapKeypad(InputIsTerminal() ? NextConsoleKey() : NextByteKey(), mapKeypad);
    // A key outside the set is dropped without a sound.
    if (KeyAccepted(keys, code)) return code;
  }
}

void WaitKey(bool enterEscOrSpace) {
  ReadKeyFrom(enterEscOrSpace ? KeySet{KeyEnter, KeyEsc, KeySpace} : KeySet{KeyEnter}, false);
  EndLine();
}

std::string ReadLine() {
  if (InputIsTerminal()) return NextConsoleLine();
  // The console echoes what is typed into it; a line read from elsewhere is
  // put on the screen here, with its line end, so the screen reads the same.
  std::string line = NextByteLine();
  if (OutputIsTerminal()) std::cout << line << std::endl;
  return line;
}

// The start-up begins the session only after the single-instance test, so a
// second copy changes nothing.
void BeginSession() { BeginConsoleSession(); }

bool SetTitle(std::string_view title) {
  RememberConsoleTitle();
  const std::string text(title);
  return SetConsoleTitleA(text.c_str()) != FALSE;
}

// The user's screen, code pages and title come back; the console's modes and
// colours were never taken over.
void EndSession() { EndConsoleSession(); }

}  // namespace wConsole
