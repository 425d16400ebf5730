// wConsole: the console screen and keyboard.
//
// The screen is a grid of cells (one byte of GBK text and one colour
// attribute each) with one cursor. Two kinds of output share it: plain text
// written through std::cout, which the module routes onto the grid at the
// cursor, and the direct operations below. Both land on the grid in program
// order, so stream text is always on the screen before the cursor is read.
//
// Keys are read one at a time by key code (the low byte of the Windows
// virtual-key code: letters by their upper-case code, digits 48..57, Enter 13,
// Backspace 8, Esc 27, Space 32, keypad digits 96..105), without echo.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wConsole {

// Colours handed to WriteColor; it always adds the intensity bit 8.
enum Colour : std::uint16_t {
  DarkGrey = 0,
  Green = 2,
  Red = 4,
  Yellow = 6,
  White = 7,
};

// Packed cell coordinate: column in the low 16 bits, row in the high 16 bits.
using PackedCoord = std::uint32_t;
inline PackedCoord PackCoord(std::int16_t x, std::int16_t y) {
  return static_cast<std::uint16_t>(x) | (static_cast<PackedCoord>(static_cast<std::uint16_t>(y)) << 16);
}

// Key codes the application uses. A key without a code of its own (a
// character beyond ASCII, a control character, an unknown sequence) reads as
// 0, which no key list holds; Ctrl+L repaints the screen and is no key.
enum KeyCode : std::uint8_t {
  KeyBackspace = 8,
  KeyEnter = 13,
  KeyEsc = 27,
  KeySpace = 32,
};

// The codes a read accepts; an empty set accepts any key.
using KeySet = std::vector<std::uint8_t>;

// Blanks every cell from (x, y) on (colours kept) and moves the cursor there.
bool ClearFrom(std::int16_t x, std::int16_t y);
// Moves the cursor; a cell outside the screen is refused and nothing moves.
bool GotoXY(std::int16_t x, std::int16_t y);
bool SetCursorCoord(PackedCoord coord);
// Reads the cursor position.
bool WhereXY(std::int16_t& x, std::int16_t& y);
bool GetCursorCoord(PackedCoord& coord);
// Puts text into consecutive cells from the cursor in colour | 8 without ever
// scrolling, advances the cursor by the byte count on its row, and ends the
// line through the stream when lineEnd is true.
void WriteColor(std::string_view text, std::uint16_t colour, bool lineEnd);

// Waits until a key of keys goes down and returns its code. With mapKeypad,
// keypad digits 96..105 count as 48..57. End of input throws
// std::runtime_error (the run then ends with exit code 1).
std::uint8_t ReadKeyFrom(const KeySet& keys, bool mapKeypad);
// Waits for Enter, Esc or Space (Enter alone when false), then ends the line.
void WaitKey(bool enterEscOrSpace);

// Reads one typed line, echoed and editable, as GBK without its line end. An
// end-of-input mark typed at a live terminal gives an empty line; standard
// input that has ended or failed throws std::runtime_error.
std::string ReadLine();

// Starts the full-screen session, once per run: on a terminal the alternate
// screen with the session's modes and a blank screen (written only once the
// run is in the terminal's foreground); on a Windows console a screen buffer
// of the program's own and code page 936. From here on every way out of the
// process gives the terminal or console back: EndSession, the end of the
// process through exit, fatal signals and console control events. Nothing
// when standard output is no terminal or console.
void BeginSession();

// Names the console window (before the session: named as it begins).
bool SetTitle(std::string_view title);

// Gives the terminal or console back; harmless when no session was started,
// and done only once.
void EndSession();

}  // namespace wConsole
