// Turns the bytes a terminal sends into the console's key codes (the low
// byte of the Windows virtual-key code). Pure: it looks at the bytes queued
// so far and says how many of them make up the next key.
//
// Every escape sequence is consumed whole, whatever it carries: a terminal's
// replies, mouse reports and paste markers must never turn into keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "wConsole.h"

namespace wConsole::detail {

// How the terminal encodes characters beyond ASCII.
enum class InputCoding { Utf8, Gbk };

// The code of a key that no key list holds: a character beyond ASCII, a
// control byte without a key of its own, a sequence of an unknown key.
constexpr int UnknownKey = 0;
// Ctrl+L: not a key but a request to repaint the whole screen.
constexpr int RepaintRequest = 256;
// The start and end of a bracketed paste (ESC [ 200 ~ and ESC [ 201 ~): not
// keys but the bounds of text the terminal pasted.
constexpr int PasteStart = 257;
constexpr int PasteEnd = 258;

// Virtual-key codes of keys that the line editor handles besides KeyCode's.
constexpr int KeyTab = 9, KeyClear = 12;
constexpr int KeyPageUp = 33, KeyPageDown = 34, KeyEnd = 35, KeyHome = 36;
constexpr int KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40;
constexpr int KeyInsert = 45, KeyDelete = 46;
constexpr int KeyNumpad0 = 96, KeyMultiply = 106, KeyF1 = 112;

// Control bytes the line editor gives a meaning of its own.
constexpr std::uint8_t ControlD = 4, ControlU = 21;

// How long a terminal may take between the Esc of an escape sequence and the
// rest of it; a lone Esc is the Esc key.
constexpr int EscapeWaitMilliseconds = 50;

// Longest escape sequence looked at as a whole. A longer one (noise, or a
// reply the program never asked for) is cut there and its rest skipped as it
// arrives, so a sequence of any length costs bounded work and gives no key.
constexpr std::size_t MaxSequenceLength = 1024;

// The part of a sequence still to come after a cut: a control sequence ends
// with its final byte, a string (OSC, DCS, APC, PM, SOS) with BEL or at the
// next Esc (its terminator).
enum class SequenceRest { None, Control, String };

struct DecodedKey {
  enum Kind {
    Nothing,  // no bytes
    Partial,  // the bytes begin a key whose rest has not arrived yet
    Key,      // Code, made of the first Length bytes
  };
  Kind Result = Nothing;
  int Code = UnknownKey;
  std::size_t Length = 0;
  // The character the key types into a line, in the terminal's coding (up to
  // four bytes; keypad digits and operators as their ASCII characters);
  // empty for keys that type nothing.
  char Text[4] = {};
  std::uint8_t TextLength = 0;
  // Ctrl+letter: the control byte (1..26) whose letter Code names; else 0.
  std::uint8_t Control = 0;
  // A sequence cut off before its end: its rest is skipped when it comes.
  SequenceRest Rest = SequenceRest::None;
  // A key of one byte below 0x80 (not Esc): that byte, as the terminal sent
  // it; else 0. The keys a terminal may turn into signals are such bytes.
  std::uint8_t Byte = 0;

  std::string_view TextView() const { return {Text, TextLength}; }
};

// Decodes the key at the start of bytes. With moreMayFollow, an unfinished
// key (a lone Esc, Esc '[' without its final byte, half a UTF-8 character)
// is Partial; without it, the bytes present make up the key: a lone Esc is
// Esc (27), Esc and one more byte is that key with Alt, an unfinished
// sequence an UnknownKey.
DecodedKey DecodeKey(std::string_view bytes, bool moreMayFollow, InputCoding coding);

// How many bytes at the start of bytes still belong to a sequence cut off
// with rest, and whether the sequence ends within them.
struct SkippedRest {
  std::size_t Length = 0;
  bool Finished = false;
};
SkippedRest SkipRest(std::string_view bytes, SequenceRest rest);

// The keypad's digits 96..105 count as 48..57 when asked.
std::uint8_t MapKeypad(std::uint8_t code, bool mapKeypad);

// Whether a read with keys returns code (an empty list takes any key).
bool KeyAccepted(const KeySet& keys, std::uint8_t code);

}  // namespace wConsole::detail
