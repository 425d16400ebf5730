// The key decoder on any bytes, both codings, with and without more bytes to
// come: every answer is a code some key has (or the unknown key, or the
// repaint request), never longer than the bytes, never empty once there are
// bytes and nothing more may follow; and a well-formed key sequence followed
// by anything is decoded as exactly that one key, consuming all of it and
// nothing after it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "KeyDecoder.h"

using namespace wConsole::detail;

namespace {

bool KnownCode(int code) {
  return code == UnknownKey || code == RepaintRequest || code == 8 || code == 9 || code == 12 || code == 13 ||
         code == 27 || code == 32 || (code >= 33 && code <= 40) || code == 45 || code == 46 ||
         (code >= 48 && code <= 57) || (code >= 65 && code <= 90) || (code >= 96 && code <= 123) ||
         (code >= 186 && code <= 192) || (code >= 219 && code <= 222);
}

struct Sequence {
  const char* Bytes;
  int Code;
};

// What terminals send for the keys the program knows.
constexpr Sequence WellFormed[] = {
    {"\x1b[A", 38},   {"\x1b[B", 40},   {"\x1b[C", 39},    {"\x1b[D", 37},    {"\x1bOA", 38},   {"\x1bOD", 37},
    {"\x1b[H", 36},   {"\x1b[F", 35},   {"\x1b[1~", 36},   {"\x1b[4~", 35},   {"\x1b[5~", 33},  {"\x1b[6~", 34},
    {"\x1b[2~", 45},  {"\x1b[3~", 46},  {"\x1bOP", 112},   {"\x1bOS", 115},   {"\x1b[15~", 116}, {"\x1b[24~", 123},
    {"\x1b[[A", 112}, {"\x1bOp", 96},   {"\x1bOy", 105},   {"\x1bOM", 13},    {"\x1bOj", 106},  {"\x1b[1;5A", 38},
    {"\r", 13},       {"\x7f", 8},      {"a", 65},         {"7", 55},         {" ", 32},
};

void CheckAny(std::string_view bytes, bool more, InputCoding coding) {
  const DecodedKey key = DecodeKey(bytes, more, coding);
  if (key.Length > bytes.size()) std::abort();
  if (!KnownCode(key.Code)) std::abort();
  if (bytes.empty() && key.Result != DecodedKey::Nothing) std::abort();
  if (!bytes.empty() && !more && (key.Result != DecodedKey::Key || key.Length == 0)) std::abort();
  if (key.Result == DecodedKey::Key && key.Length == 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (InputCoding coding : {InputCoding::Utf8, InputCoding::Gbk}) {
    for (bool more : {false, true}) CheckAny(bytes, more, coding);
  }
  if (size == 0) return 0;
  const Sequence& sequence = WellFormed[data[0] % std::size(WellFormed)];
  const std::string input = sequence.Bytes + std::string(bytes.substr(1));
  for (InputCoding coding : {InputCoding::Utf8, InputCoding::Gbk}) {
    for (bool more : {false, true}) {
      const DecodedKey key = DecodeKey(input, more, coding);
      if (key.Result != DecodedKey::Key || key.Code != sequence.Code || key.Length != std::strlen(sequence.Bytes)) std::abort();
    }
  }
  return 0;
}
