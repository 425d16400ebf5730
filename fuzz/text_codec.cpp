// The codec between the program's GBK and the terminal's encoding, on any
// bytes: text for a UTF-8 terminal is valid UTF-8 with no control character
// (C0, DEL or C1) but the line breaks asked for; a GBK terminal gets as many
// bytes as the text has; a double-byte character's glyph fills exactly two
// columns; a character that shows converts back to the same two bytes; a
// typed line never grows when converted to GBK.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>

#include "GbkBytes.h"
#include "TextCodec.h"

using namespace wConsole::detail;

namespace {

// The code points of valid UTF-8 text; false for anything else (overlong
// forms, surrogates, beyond U+10FFFF, cut off).
bool DecodeUtf8(std::string_view text, std::u32string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, cp = b & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size()) return false;  // cut off
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out += cp;
    i += 1 + extra;
  }
  return true;
}

bool IsControl(char32_t cp) { return cp < 32 || cp == 127 || (cp >= 0x80 && cp < 0xA0); }

void CheckTerminalText(const std::u32string& points, bool keepLineBreaks) {
  for (char32_t cp : points) {
    if (keepLineBreaks && (cp == '\r' || cp == '\n' || cp == '\t')) continue;
    if (IsControl(cp)) std::abort();
  }
}

void CheckUtf8Codec(TextCodec& codec, std::string_view input) {
  std::u32string points;
  for (bool keep : {false, true}) {
    if (!DecodeUtf8(codec.ToTerminal(input, keep), points)) std::abort();
    CheckTerminalText(points, keep);
  }
  for (std::size_t i = 0; i + 1 < input.size(); ++i) {
    const auto lead = static_cast<std::uint8_t>(input[i]);
    const auto trail = static_cast<std::uint8_t>(input[i + 1]);
    if (!IsGbkLead(lead) || !IsGbkTrail(trail)) continue;
    const std::string& glyph = codec.Glyph(lead, trail);
    if (!DecodeUtf8(glyph, points)) std::abort();
    CheckTerminalText(points, false);
    int columns = 0;
    for (char32_t cp : points) columns += wcwidth(static_cast<wchar_t>(cp));
    if (columns != 2) std::abort();
    if (glyph != "??") {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      if (codec.ToGbk(codec.ToTerminal(std::string_view(pair, 2))) != std::string_view(pair, 2)) std::abort();
    }
  }
  if (codec.ToGbk(input).size() > input.size()) std::abort();
}

void CheckGbkCodec(TextCodec& codec, std::string_view input) {
  for (bool keep : {false, true}) {
    const std::string out = codec.ToTerminal(input, keep);
    if (out.size() != input.size()) std::abort();
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto b = static_cast<unsigned char>(out[i]);
      if (keep && (b == '\r' || b == '\n' || b == '\t')) continue;
      if (b < 32 || b == 127) std::abort();
    }
  }
  if (codec.ToGbk(input) != input) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool localeSet = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  if (!localeSet) std::abort();
  static TextCodec utf8("UTF-8");
  static TextCodec gbk("GBK");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckUtf8Codec(utf8, input);
  CheckGbkCodec(gbk, input);
  return 0;
}
