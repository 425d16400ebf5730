#include "KeyDecoder.h"

#include <algorithm>

#include "GbkBytes.h"

namespace wConsole::detail {

namespace {

// Virtual-key codes of keys that terminals send as sequences.
constexpr int KeyPageUp = 33, KeyPageDown = 34, KeyEnd = 35, KeyHome = 36;
constexpr int KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40;
constexpr int KeyClear = 12, KeyInsert = 45, KeyDelete = 46, KeyTab = 9;
constexpr int KeyF1 = 112;
constexpr int KeyNumpad0 = 96, KeyMultiply = 106;

// Longest parameter part of a sequence taken as a key; a longer one is
// noise and is dropped as one unknown key.
constexpr std::size_t MaxSequenceLength = 32;

DecodedKey Key(int code, std::size_t length) { return {DecodedKey::Key, code, length}; }
DecodedKey Unfinished(std::string_view bytes, bool moreMayFollow) {
  return moreMayFollow ? DecodedKey{DecodedKey::Partial, UnknownKey, 0} : Key(UnknownKey, bytes.size());
}

// A printable ASCII character other than a letter or digit gives the code of
// its key on the US layout (the OEM keys 186..192 and 219..222). The shifted
// digit-row symbols give no code: a terminal sends them for keypad operators
// and other layouts too, so they must never count as digits.
int PunctuationCode(std::uint8_t b) {
  switch (b) {
    case ';': case ':': return 186;
    case '=': case '+': return 187;
    case ',': case '<': return 188;
    case '-': case '_': return 189;
    case '.': case '>': return 190;
    case '/': case '?': return 191;
    case '`': case '~': return 192;
    case '[': case '{': return 219;
    case '\\': case '|': return 220;
    case ']': case '}': return 221;
    case '\'': case '"': return 222;
    default: return UnknownKey;
  }
}

int SingleByteCode(std::uint8_t b) {
  if (b >= 'a' && b <= 'z') return b - 'a' + 'A';
  if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == ' ') return b;
  switch (b) {
    case '\r': case '\n': return KeyEnter;
    case 8: case 127: return KeyBackspace;
    case '\t': return KeyTab;
    case 12: return RepaintRequest;
    default: break;
  }
  if (b < 32) return UnknownKey;
  return PunctuationCode(b);
}

int TildeCode(int number) {
  switch (number) {
    case 1: case 7: return KeyHome;
    case 2: return KeyInsert;
    case 3: return KeyDelete;
    case 4: case 8: return KeyEnd;
    case 5: return KeyPageUp;
    case 6: return KeyPageDown;
    case 11: case 12: case 13: case 14: case 15: return KeyF1 + number - 11;
    case 17: case 18: case 19: case 20: case 21: return KeyF1 + 5 + number - 17;
    case 23: case 24: return KeyF1 + 10 + number - 23;
    default: return UnknownKey;
  }
}

// Final bytes shared by CSI and SS3 sequences.
int CursorKeyCode(char final) {
  switch (final) {
    case 'A': return KeyUp;
    case 'B': return KeyDown;
    case 'C': return KeyRight;
    case 'D': return KeyLeft;
    case 'H': return KeyHome;
    case 'F': return KeyEnd;
    case 'E': return KeyClear;  // the keypad's 5 without Num Lock
    case 'P': case 'Q': case 'R': case 'S': return KeyF1 + (final - 'P');
    default: return UnknownKey;
  }
}

// ESC [ parameters final: cursor keys, editing keys, function keys.
DecodedKey DecodeCsi(std::string_view bytes, bool moreMayFollow) {
  std::size_t i = 2;
  if (bytes.size() > 2 && bytes[2] == '[') {
    // The Linux console's F1..F5: ESC [ [ A..E.
    if (bytes.size() < 4) return Unfinished(bytes, moreMayFollow);
    char f = bytes[3];
    return Key(f >= 'A' && f <= 'E' ? KeyF1 + (f - 'A') : UnknownKey, 4);
  }
  while (i < bytes.size() && static_cast<std::uint8_t>(bytes[i]) >= 0x20 && static_cast<std::uint8_t>(bytes[i]) <= 0x3F) {
    if (i >= MaxSequenceLength) return Key(UnknownKey, i);
    ++i;
  }
  if (i == bytes.size()) return Unfinished(bytes, moreMayFollow);
  const auto final = static_cast<std::uint8_t>(bytes[i]);
  if (final < 0x40 || final > 0x7E) return Key(UnknownKey, i);  // broken off: drop what came so far
  int number = 0;
  for (std::size_t k = 2; k < i && bytes[k] >= '0' && bytes[k] <= '9'; ++k) number = std::min(number * 10 + (bytes[k] - '0'), 10000);
  int code = UnknownKey;
  if (final == '~') {
    code = TildeCode(number);
  } else if (final == 'Z') {
    code = KeyTab;  // Shift+Tab
  } else {
    code = CursorKeyCode(static_cast<char>(final));
  }
  return Key(code, i + 1);
}

// ESC O final: cursor keys in application mode, F1..F4, and the keypad in
// application keypad mode.
DecodedKey DecodeSs3(std::string_view bytes, bool moreMayFollow) {
  std::size_t i = 2;
  while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
    if (i >= MaxSequenceLength) return Key(UnknownKey, i);
    ++i;
  }
  if (i == bytes.size()) return Unfinished(bytes, moreMayFollow);
  const char final = bytes[i];
  int code = UnknownKey;
  if (final >= 'p' && final <= 'y') {
    code = KeyNumpad0 + (final - 'p');
  } else if (final >= 'j' && final <= 'o') {
    code = KeyMultiply + (final - 'j');  // * + separator - . /
  } else if (final == 'M') {
    code = KeyEnter;
  } else {
    code = CursorKeyCode(final);
  }
  return Key(code, i + 1);
}

DecodedKey DecodeEscape(std::string_view bytes, bool moreMayFollow) {
  if (bytes.size() == 1) return moreMayFollow ? DecodedKey{DecodedKey::Partial, UnknownKey, 0} : Key(KeyEsc, 1);
  if (bytes[1] == '[') return DecodeCsi(bytes, moreMayFollow);
  if (bytes[1] == 'O') return DecodeSs3(bytes, moreMayFollow);
  return Key(KeyEsc, 1);  // Esc, and the next byte is a key of its own
}

// A character beyond ASCII is taken whole and gives UnknownKey.
DecodedKey DecodeMultiByte(std::string_view bytes, bool moreMayFollow, InputCoding coding) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (coding == InputCoding::Gbk) {
    if (!IsGbkLead(lead)) return Key(UnknownKey, 1);
    if (bytes.size() < 2) return Unfinished(bytes, moreMayFollow);
    const auto second = static_cast<std::uint8_t>(bytes[1]);
    if (second >= '0' && second <= '9') {  // a four-byte GB18030 character
      if (bytes.size() < 4) return Unfinished(bytes, moreMayFollow);
      return Key(UnknownKey, 4);
    }
    return Key(UnknownKey, IsGbkTrail(second) ? 2 : 1);
  }
  std::size_t need = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
  for (std::size_t i = 1; i < need; ++i) {
    if (i == bytes.size()) return Unfinished(bytes, moreMayFollow);
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b < 0x80 || b > 0xBF) return Key(UnknownKey, i);  // broken character: drop what came so far
  }
  return Key(UnknownKey, need);
}

}  // namespace

DecodedKey DecodeKey(std::string_view bytes, bool moreMayFollow, InputCoding coding) {
  if (bytes.empty()) return {};
  const auto b = static_cast<std::uint8_t>(bytes[0]);
  if (b == 0x1B) return DecodeEscape(bytes, moreMayFollow);
  if (b >= 0x80) return DecodeMultiByte(bytes, moreMayFollow, coding);
  return Key(SingleByteCode(b), 1);
}

std::uint8_t MapKeypad(std::uint8_t code, bool mapKeypad) {
  return mapKeypad && code >= 96 && code <= 105 ? static_cast<std::uint8_t>(code - 48) : code;
}

bool KeyAccepted(const KeySet& keys, std::uint8_t code) {
  return keys.empty() || std::find(keys.begin(), keys.end(), code) != keys.end();
}

}  // namespace wConsole::detail
