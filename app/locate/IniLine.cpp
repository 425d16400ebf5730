// Decoding the .ini file's first line. Notepad saves UTF-8 by default today,
// earlier UTF-8 with a mark or UTF-16 ("Unicode"), and older editors the ANSI
// code page: each is told apart by its first bytes or by whether the bytes
// form valid UTF-8, which GBK text with Chinese characters almost never does.
#include "locate/IniLine.h"

#include <algorithm>
#include <cstdint>

#include "xUnit.h"

namespace Adjustor {

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeMark = "\xFF\xFE";
constexpr std::string_view Utf16BeMark = "\xFE\xFF";

bool EndsLine(char32_t c) { return c == U'\r' || c == U'\n' || c == U'\0'; }


// The first line of UTF-16 text as UTF-8; nothing for a lone surrogate.
std::optional<std::string> Utf16Line(std::string_view bytes, bool bigEndian) {
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<std::uint8_t>(bytes[2 * i]);
    const auto b = static_cast<std::uint8_t>(bytes[2 * i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  const std::size_t units = std::min(bytes.size() / 2, MaxIniLineBytes);
  std::string line;
  for (std::size_t i = 0; i < units; ++i) {
    char32_t c = unit(i);
    if (EndsLine(c)) break;
    if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= units) return std::nullopt;
      const char32_t low = unit(++i);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(line, c);
  }
  return line;
}

std::string ByteLine(std::string_view bytes) {
  const std::string_view read = bytes.substr(0, MaxIniLineBytes);
  return std::string(read.substr(0, read.find_first_of(std::string_view("\r\n\0", 3))));
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const int extra = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2 : lead >= 0xF0 && lead <= 0xF4 ? 3 : 0;
    if (extra == 0 || i + extra >= text.size()) return false;
    char32_t c = lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    const char32_t smallest = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::optional<IniText> FirstIniLine(std::string_view fileStart) {
  std::string_view bytes = fileStart;
  if (bytes.starts_with(Utf8Mark)) {
    bytes.remove_prefix(Utf8Mark.size());
    if (bytes.empty()) return std::nullopt;
    return IniText{ByteLine(bytes), TextEncoding::Utf8};
  }
  for (const bool bigEndian : {false, true}) {
    if (bytes.starts_with(bigEndian ? Utf16BeMark : Utf16LeMark)) {
      bytes.remove_prefix(2);
      if (bytes.size() < 2) return std::nullopt;
      auto line = Utf16Line(bytes, bigEndian);
      if (!line) return std::nullopt;
      return IniText{std::move(*line), TextEncoding::Utf8};
    }
  }
  if (bytes.empty()) return std::nullopt;
  std::string line = ByteLine(bytes);
  const TextEncoding encoding = IsValidUtf8(line) ? TextEncoding::Utf8 : TextEncoding::Gbk;
  return IniText{std::move(line), encoding};
}

std::string DirectoryOfLine(std::string_view line) {
  std::string directory = xUnit::TrimBlanks(line);
  // A path copied with "Copy as path" comes in quotes; a quote is no part of
  // any GBK or UTF-8 multi-byte character, so the last byte can be tested.
  if (directory.size() >= 2 && directory.front() == '"' && directory.back() == '"') {
    directory = directory.substr(1, directory.size() - 2);
  }
  return directory;
}

}  // namespace Adjustor
