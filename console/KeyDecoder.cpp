#include "KeyDecoder.h"

#include <algorithm>

#include "GbkBytes.h"

namespace wConsole::detail {

namespace {

constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t Bell = 0x07;

// One entry of a lookup table: a byte of a sequence and the key it names.
struct ByteKey {
  char Byte;
  int Code;
};

template <std::size_t N>
constexpr int Lookup(const ByteKey (&table)[N], char byte) {
  for (const ByteKey& entry : table) {
    if (entry.Byte == byte) return entry.Code;
  }
  return UnknownKey;
}

// A printable ASCII character other than a letter or digit gives the code of
// its key on the US layout (the OEM keys 186..192 and 219..222). The shifted
// digit-row symbols give no code: a terminal sends them for keypad operators
// and other layouts too, so they must never count as digits.
constexpr ByteKey PunctuationKeys[] = {
    {';', 186}, {':', 186}, {'=', 187}, {'+', 187}, {',', 188}, {'<', 188}, {'-', 189},  {'_', 189},
    {'.', 190}, {'>', 190}, {'/', 191}, {'?', 191}, {'`', 192}, {'~', 192}, {'[', 219},  {'{', 219},
    {'\\', 220}, {'|', 220}, {']', 221}, {'}', 221}, {'\'', 222}, {'"', 222},
};

// Control bytes that are keys of their own; the other Ctrl+letters give
// their letter's code.
constexpr ByteKey ControlKeys[] = {
    {'\b', KeyBackspace}, {'\t', KeyTab}, {'\n', KeyEnter}, {'\r', KeyEnter}, {'\x0c', RepaintRequest},
};

// ESC [ number ~ : the editing and function keys, by number.
constexpr int TildeKeys[] = {
    UnknownKey, KeyHome,  KeyInsert, KeyDelete,  KeyEnd,     KeyPageUp,  KeyPageDown, KeyHome,  KeyEnd,
    UnknownKey, UnknownKey, KeyF1,   KeyF1 + 1,  KeyF1 + 2,  KeyF1 + 3,  KeyF1 + 4,   UnknownKey, KeyF1 + 5,
    KeyF1 + 6,  KeyF1 + 7,  KeyF1 + 8, KeyF1 + 9, UnknownKey, KeyF1 + 10, KeyF1 + 11,
};

// Final bytes shared by CSI and SS3 sequences.
constexpr ByteKey CursorKeys[] = {
    {'A', KeyUp},    {'B', KeyDown},   {'C', KeyRight},  {'D', KeyLeft},   {'H', KeyHome},
    {'F', KeyEnd},   {'E', KeyClear},  {'G', KeyClear},  // the keypad's 5 without Num Lock
    {'P', KeyF1},    {'Q', KeyF1 + 1}, {'R', KeyF1 + 2}, {'S', KeyF1 + 3}, {'Z', KeyTab},  // Shift+Tab
};

// ESC O final in application keypad mode: the keypad's keys and what they type.
struct KeypadKey {
  char Final;
  int Code;
  char Typed;  // 0: types nothing
};
constexpr KeypadKey KeypadKeys[] = {
    {'p', KeyNumpad0, '0'},     {'q', KeyNumpad0 + 1, '1'}, {'r', KeyNumpad0 + 2, '2'}, {'s', KeyNumpad0 + 3, '3'},
    {'t', KeyNumpad0 + 4, '4'}, {'u', KeyNumpad0 + 5, '5'}, {'v', KeyNumpad0 + 6, '6'}, {'w', KeyNumpad0 + 7, '7'},
    {'x', KeyNumpad0 + 8, '8'}, {'y', KeyNumpad0 + 9, '9'}, {'j', KeyMultiply, '*'},    {'k', KeyMultiply + 1, '+'},
    {'l', KeyMultiply + 2, ','}, {'m', KeyMultiply + 3, '-'}, {'n', KeyMultiply + 4, '.'}, {'o', KeyMultiply + 5, '/'},
    {'M', KeyEnter, 0},
};

// The second byte of the strings that run to a terminator: OSC, DCS, APC,
// PM and SOS.
constexpr std::string_view StringOpeners = "]P_^X";

std::uint8_t At(std::string_view bytes, std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); }
bool IsFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsParameterOrIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }

DecodedKey Key(int code, std::size_t length) {
  DecodedKey key;
  key.Result = DecodedKey::Key;
  key.Code = code;
  key.Length = length;
  return key;
}

DecodedKey Typing(int code, std::size_t length, std::string_view text) {
  DecodedKey key = Key(code, length);
  key.TextLength = static_cast<std::uint8_t>(std::min(text.size(), sizeof key.Text));
  std::copy_n(text.begin(), key.TextLength, key.Text);
  return key;
}

DecodedKey Cut(std::size_t length, SequenceRest rest) {
  DecodedKey key = Key(UnknownKey, length);
  key.Rest = rest;
  return key;
}

constexpr DecodedKey PartialKey{DecodedKey::Partial, UnknownKey, 0};

DecodedKey Unfinished(std::string_view bytes, bool moreMayFollow) {
  return moreMayFollow ? PartialKey : Key(UnknownKey, bytes.size());
}

DecodedKey DecodeSingleByte(std::uint8_t b) {
  const char c = static_cast<char>(b);
  if (b >= 'a' && b <= 'z') return Typing(b - 'a' + 'A', 1, {&c, 1});
  if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == ' ') return Typing(b, 1, {&c, 1});
  if (b == 0x7F) return Key(KeyBackspace, 1);
  if (b < 0x20) {
    const int code = Lookup(ControlKeys, c);
    if (code != UnknownKey || b == 0 || b > 26) return Key(code, 1);
    // Ctrl+letter names the letter, as Ctrl does not change a key's code.
    DecodedKey key = Key('A' + b - 1, 1);
    key.Control = b;
    return key;
  }
  return Typing(Lookup(PunctuationKeys, c), 1, {&c, 1});
}

// ESC [ parameters intermediates final: cursor keys, editing keys, function
// keys; everything else a terminal may send (replies, mouse reports, paste
// markers) is consumed and gives no key.
DecodedKey DecodeCsi(std::string_view bytes, bool moreMayFollow) {
  if (bytes.size() == 2) {
    if (moreMayFollow) return PartialKey;
    return Typing(Lookup(PunctuationKeys, '['), 2, "[");  // Alt+[
  }
  const std::uint8_t first = At(bytes, 2);
  if (first == '[') {
    // The Linux console's F1..F5: ESC [ [ A..E.
    if (bytes.size() < 4) return Unfinished(bytes, moreMayFollow);
    const std::uint8_t f = At(bytes, 3);
    return Key(f >= 'A' && f <= 'E' ? KeyF1 + (f - 'A') : UnknownKey, 4);
  }
  if (first == 'M') {
    // An old-style mouse report: ESC [ M and three bytes of any value.
    if (bytes.size() < 6) return Unfinished(bytes, moreMayFollow);
    return Key(UnknownKey, 6);
  }
  std::size_t i = 2;
  const std::size_t limit = std::min(bytes.size(), MaxSequenceLength);
  while (i < limit && IsParameterOrIntermediate(At(bytes, i))) ++i;
  if (i == MaxSequenceLength) return Cut(i, SequenceRest::Control);
  if (i == bytes.size()) {
    return moreMayFollow ? PartialKey : Cut(i, SequenceRest::Control);
  }
  if (!IsFinalByte(At(bytes, i))) return Key(UnknownKey, i);  // broken off: drop what came so far
  const std::size_t length = i + 1;
  // Keys carry at most digits and ';' (a modifier); a private marker
  // ('<', '=', '>', '?') or an intermediate byte makes a reply or report.
  for (std::size_t k = 2; k < i; ++k) {
    const std::uint8_t b = At(bytes, k);
    if (!((b >= '0' && b <= '9') || b == ';')) return Key(UnknownKey, length);
  }
  const char final = bytes[i];
  if (final != '~') return Key(Lookup(CursorKeys, final), length);
  int number = 0;
  for (std::size_t k = 2; k < i && bytes[k] >= '0' && bytes[k] <= '9'; ++k) number = std::min(number * 10 + (bytes[k] - '0'), 10000);
  if (number == 200 || number == 201) return Key(number == 200 ? PasteStart : PasteEnd, length);
  const int tildeKeys = static_cast<int>(std::size(TildeKeys));
  return Key(number < tildeKeys ? TildeKeys[number] : UnknownKey, length);
}

// ESC O final: cursor keys in application mode, F1..F4, and the keypad in
// application keypad mode (its digits and operators type their characters).
DecodedKey DecodeSs3(std::string_view bytes, bool moreMayFollow) {
  if (bytes.size() == 2) {
    if (moreMayFollow) return PartialKey;
    return Typing('O', 2, "O");  // Alt+O
  }
  std::size_t i = 2;
  const std::size_t limit = std::min(bytes.size(), MaxSequenceLength);
  while (i < limit && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
  if (i == MaxSequenceLength) return Cut(i, SequenceRest::Control);
  if (i == bytes.size()) return moreMayFollow ? PartialKey : Cut(i, SequenceRest::Control);
  if (!IsFinalByte(At(bytes, i))) return Key(UnknownKey, i);
  const char final = bytes[i];
  for (const KeypadKey& key : KeypadKeys) {
    if (key.Final != final) continue;
    if (key.Typed == 0) return Key(key.Code, i + 1);
    return Typing(key.Code, i + 1, {&key.Typed, 1});
  }
  return Key(Lookup(CursorKeys, final), i + 1);
}

// ESC opener text terminator: a string sent by the terminal, never a key. It
// ends with BEL, with ST (ESC \), or before any other Esc.
DecodedKey DecodeString(std::string_view bytes, bool moreMayFollow) {
  const std::size_t limit = std::min(bytes.size(), MaxSequenceLength);
  for (std::size_t i = 2; i < limit; ++i) {
    const std::uint8_t b = At(bytes, i);
    if (b == Bell) return Key(UnknownKey, i + 1);
    if (b != Esc) continue;
    if (i + 1 == bytes.size()) return Unfinished(bytes, moreMayFollow);
    return Key(UnknownKey, bytes[i + 1] == '\\' ? i + 2 : i);
  }
  if (limit == MaxSequenceLength) return Cut(limit, SequenceRest::String);
  if (moreMayFollow) return PartialKey;
  if (bytes.size() == 2) {
    // The opener alone: Alt with the key of that character.
    DecodedKey alt = DecodeSingleByte(At(bytes, 1));
    alt.Length = 2;
    return alt;
  }
  return Cut(bytes.size(), SequenceRest::String);
}

DecodedKey DecodeEscape(std::string_view bytes, bool moreMayFollow, InputCoding coding) {
  if (bytes.size() == 1) return moreMayFollow ? PartialKey : Key(KeyEsc, 1);
  const std::uint8_t second = At(bytes, 1);
  if (second == '[') return DecodeCsi(bytes, moreMayFollow);
  if (second == 'O') return DecodeSs3(bytes, moreMayFollow);
  if (StringOpeners.find(static_cast<char>(second)) != std::string_view::npos) return DecodeString(bytes, moreMayFollow);
  if (second == Esc) {
    // Esc Esc [ or Esc Esc O: a key sequence with Alt. Otherwise the first
    // Esc is the Esc key, and the second starts a key of its own.
    if (bytes.size() == 2) {
      if (moreMayFollow) return PartialKey;
      return Key(KeyEsc, 1);
    }
    if (bytes[2] != '[' && bytes[2] != 'O') return Key(KeyEsc, 1);
  }
  // Esc and a key that starts no sequence: the key with Alt held, which has
  // the key's own code.
  DecodedKey key = DecodeKey(bytes.substr(1), moreMayFollow, coding);
  if (key.Result != DecodedKey::Key) return key;
  key.Length += 1;
  key.Byte = 0;
  return key;
}

// A character beyond ASCII is taken whole, types itself and has no key code.
DecodedKey DecodeMultiByte(std::string_view bytes, bool moreMayFollow, InputCoding coding) {
  const auto lead = At(bytes, 0);
  if (coding == InputCoding::Gbk) {
    if (!IsGbkLead(lead)) return Key(UnknownKey, 1);
    if (bytes.size() < 2) return Unfinished(bytes, moreMayFollow);
    const auto second = At(bytes, 1);
    if (second >= '0' && second <= '9') {  // a four-byte GB18030 character
      // Its third byte is a lead byte and its fourth a digit; a broken one
      // drops what came so far, so an Enter or the Esc of a sequence after
      // it is never swallowed into a character.
      if (bytes.size() < 3) return Unfinished(bytes, moreMayFollow);
      if (!IsGbkLead(At(bytes, 2))) return Key(UnknownKey, 2);
      if (bytes.size() < 4) return Unfinished(bytes, moreMayFollow);
      if (At(bytes, 3) < '0' || At(bytes, 3) > '9') return Key(UnknownKey, 3);
      return Typing(UnknownKey, 4, bytes.substr(0, 4));
    }
    if (!IsGbkTrail(second)) return Key(UnknownKey, 1);
    return Typing(UnknownKey, 2, bytes.substr(0, 2));
  }
  const std::size_t need = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
  if (need == 1) return Key(UnknownKey, 1);
  for (std::size_t i = 1; i < need; ++i) {
    if (i == bytes.size()) return Unfinished(bytes, moreMayFollow);
    const auto b = At(bytes, i);
    if (b < 0x80 || b > 0xBF) return Key(UnknownKey, i);  // broken character: drop what came so far
  }
  return Typing(UnknownKey, need, bytes.substr(0, need));
}

}  // namespace

DecodedKey DecodeKey(std::string_view bytes, bool moreMayFollow, InputCoding coding) {
  if (bytes.empty()) return {};
  const auto b = At(bytes, 0);
  if (b == Esc) return DecodeEscape(bytes, moreMayFollow, coding);
  if (b >= 0x80) return DecodeMultiByte(bytes, moreMayFollow, coding);
  DecodedKey key = DecodeSingleByte(b);
  key.Byte = b;
  return key;
}

SkippedRest SkipRest(std::string_view bytes, SequenceRest rest) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = At(bytes, i);
    if (rest == SequenceRest::Control) {
      if (IsParameterOrIntermediate(b)) continue;
      return {IsFinalByte(b) ? i + 1 : i, true};
    }
    if (rest == SequenceRest::String) {
      if (b == Bell) return {i + 1, true};
      if (b != Esc) continue;
      // ST (Esc \) ends the string and belongs to it: left behind, it would
      // read as Alt+\ and type a backslash. Any other Esc starts what
      // follows the string; an Esc with nothing after it yet waits for its
      // next byte to tell which.
      if (i + 1 == bytes.size()) return {i, false};
      return {bytes[i + 1] == '\\' ? i + 2 : i, true};
    }
    return {0, true};
  }
  return {bytes.size(), rest == SequenceRest::None};
}

std::uint8_t MapKeypad(std::uint8_t code, bool mapKeypad) {
  return mapKeypad && code >= 96 && code <= 105 ? static_cast<std::uint8_t>(code - 48) : code;
}

bool KeyAccepted(const KeySet& keys, std::uint8_t code) {
  return keys.empty() || std::find(keys.begin(), keys.end(), code) != keys.end();
}

}  // namespace wConsole::detail
