// The codec with the C library: the locale names the terminal's codeset and
// iconv converts.
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <unordered_map>

#include "GbkBytes.h"
#include "TextCodec.h"

namespace wConsole::detail {

namespace {

// iconv_open returns (iconv_t)-1 when it fails; this value marks a converter that was never opened
// or failed to open, and every use checks for it before converting.
const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

bool IsGbkFamily(std::string_view codeset) {
  std::string upper;
  // Only ASCII letters are upper-cased, so the match ignores case: "gb18030" passes the terminal
  // GBK bytes as they are, while "UTF-8" gets converters.
  for (char c : codeset) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return upper == "GBK" || upper == "GB2312" || upper == "GB18030" || upper == "EUC-CN" || upper == "CP936";
}

// Columns a terminal gives a character: two for the East Asian wide ranges,
// one otherwise (the table terminals themselves use).
bool IsWide(char32_t cp) {
  // Everything below U+1100 is narrow; U+4E2D, for example, falls in 0x2E80..0xA4CF and is wide,
  // while U+00E9 takes one column.
  return cp >= 0x1100 &&
         (cp <= 0x115F || cp == 0x2329 || cp == 0x232A || (cp >= 0x2E80 && cp <= 0xA4CF && cp != 0x303F) ||
          (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE10 && cp <= 0xFE19) ||
          (cp >= 0xFE30 && cp <= 0xFE6F) || (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) ||
          (cp >= 0x20000 && cp <= 0x3FFFD));
}

// The first code point of UTF-8 text (the text is iconv's output, so valid).
char32_t FirstCodePoint(std::string_view utf8) {
  const auto b = static_cast<unsigned char>(utf8[0]);
  // The lead byte gives the count of continuation bytes: 0xE4 gives extra 2, and the mask 0x3F >>
  // 2 = 0x0F keeps its low four bits; the loop also stops at the end of shorter text.
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int i = 1; i <= extra && i < static_cast<int>(utf8.size()); ++i) cp = (cp << 6) | (utf8[i] & 0x3F);
  return cp;
}

// Converts all of in; what does not convert becomes one '?' per broken unit
// (skip tells how long a unit is).
template <typename Skip>
std::string Convert(iconv_t cd, std::string_view in, Skip skip) {
  std::string out;
  char buffer[256];
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  // Resets the shift state, so nothing left from an earlier conversion carries into this text.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    // E2BIG only means the 256-byte buffer filled up: its part is already appended and the loop
    // goes on. Any other failure gives one '?', skips the unit and resets the state.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      out += '?';
      // The min keeps the skip within what is left, e.g. a two-byte GBK skip when only one byte
      // remains.
      size_t n = std::min(skip(std::string_view(src, srcLeft)), srcLeft);
      src += n;
      srcLeft -= n;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

// The lead byte plus at most three continuation bytes (10xxxxxx); at least 1, so a stray byte is
// skipped alone.
size_t Utf8UnitLength(std::string_view s) {
  size_t n = 1;
  while (n < s.size() && n < 4 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

struct TextCodec::Impl {
  bool passGbk = false;
  iconv_t toTerminal = NoConverter;
  iconv_t toGbk = NoConverter;
  // Caches each glyph by key, so a character converts once; references to elements of an
  // unordered_map stay valid when it grows, which lets Glyph return one.
  std::unordered_map<int, std::string> glyphs;
};

TextCodec::TextCodec(std::string_view codeset) : impl_(new Impl) {
  impl_->passGbk = IsGbkFamily(codeset);
  if (!impl_->passGbk) {
    impl_->toTerminal = iconv_open("UTF-8", "GBK");
    impl_->toGbk = iconv_open("GBK", "UTF-8");
  }
}

TextCodec::~TextCodec() {
  if (impl_->toTerminal != NoConverter) iconv_close(impl_->toTerminal);
  if (impl_->toGbk != NoConverter) iconv_close(impl_->toGbk);
}

bool TextCodec::PassesGbk() const { return impl_->passGbk; }

const std::string& TextCodec::Glyph(std::uint8_t lead, int trail) {
  // A pair's key is lead << 8 | trail, e.g. 0xD6, 0xD0 gives 0xD6D0.
  const int key = trail < 0 ? lead : (lead << 8) | (trail & 0xFF);
  auto found = impl_->glyphs.find(key);
  if (found != impl_->glyphs.end()) return found->second;
  std::string glyph;
  if (trail < 0) {
    glyph = lead >= 32 && lead < 127 ? std::string(1, static_cast<char>(lead)) : std::string("?");
  } else if (impl_->passGbk) {
    glyph = {static_cast<char>(lead), static_cast<char>(trail)};
  } else {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    std::string utf8 = impl_->toTerminal == NoConverter
                           ? std::string("?")
                           : Convert(impl_->toTerminal, std::string_view(pair, 2), [](std::string_view) { return size_t{2}; });
    const char32_t cp = utf8.empty() ? 0 : FirstCodePoint(utf8);
    // A '?' marks a unit that failed; a code point below 0xA0 would put ASCII or a C1 control
    // where a double-width glyph belongs.
    if (utf8.find('?') != std::string::npos || cp < 0xA0) {
      glyph = "??";
    } else if (IsWide(cp)) {
      glyph = utf8;
    } else {
      glyph = utf8 + ' ';
    }
  }
  return impl_->glyphs.emplace(key, std::move(glyph)).first->second;
}

std::string TextCodec::ToTerminal(std::string_view gbk, bool keepLineBreaks) {
  std::string out;
  for (std::size_t i = 0; i < gbk.size();) {
    const auto b = static_cast<std::uint8_t>(gbk[i]);
    if (i + 1 < gbk.size() && IsGbkLead(b) && IsGbkTrail(static_cast<std::uint8_t>(gbk[i + 1]))) {
      const std::string& glyph = Glyph(b, static_cast<std::uint8_t>(gbk[i + 1]));
      // Running text needs no blank behind a narrow character.
      out += glyph.size() > 1 && glyph.back() == ' ' && glyph != "??" ? glyph.substr(0, glyph.size() - 1) : glyph;
      i += 2;
      continue;
    }
    // Without keepLineBreaks, CR, LF and tab go through Glyph and show as '?'.
    if (keepLineBreaks && (b == '\r' || b == '\n' || b == '\t')) {
      out += static_cast<char>(b);
    } else {
      out += Glyph(b);
    }
    ++i;
  }
  return out;
}

std::string TextCodec::ToGbk(std::string_view text) {
  if (impl_->passGbk || impl_->toGbk == NoConverter) return std::string(text);
  return Convert(impl_->toGbk, text, Utf8UnitLength);
}

std::string TerminalCodeset() {
  // Takes LC_CTYPE from the environment for the whole process, so nl_langinfo reports the user's
  // codeset instead of the "C" locale's.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset ? codeset : "";
}

}  // namespace wConsole::detail
