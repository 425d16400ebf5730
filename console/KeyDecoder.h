// Turns the bytes a terminal sends into the console's key codes (the low
// byte of the Windows virtual-key code). Pure: it looks at the bytes queued
// so far and says how many of them make up the next key.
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

// How long a terminal may take between the Esc of an escape sequence and the
// rest of it; a lone Esc is the Esc key.
constexpr int EscapeWaitMilliseconds = 50;

struct DecodedKey {
  enum Kind {
    Nothing,  // no bytes
    Partial,  // the bytes begin a key whose rest has not arrived yet
    Key,      // Code, made of the first Length bytes
  };
  Kind Result = Nothing;
  int Code = UnknownKey;
  std::size_t Length = 0;
};

// Decodes the key at the start of bytes. With moreMayFollow, an unfinished
// key (a lone Esc, Esc '[' without its final byte, half a UTF-8 character)
// is Partial; without it, the bytes present make up the key: a lone Esc is
// Esc (27), an unfinished sequence an UnknownKey.
DecodedKey DecodeKey(std::string_view bytes, bool moreMayFollow, InputCoding coding);

// The keypad's digits 96..105 count as 48..57 when asked.
std::uint8_t MapKeypad(std::uint8_t code, bool mapKeypad);

// Whether a read with keys returns code (an empty list takes any key).
bool KeyAccepted(const KeySet& keys, std::uint8_t code);

}  // namespace wConsole::detail
