// The codec on Windows: the console shows text in its own code page, which
// the system expects to be 936 and never sets or changes, so GBK bytes go to
// it as they are and typed bytes come back as they are. Control bytes still
// never reach the screen as text.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "GbkBytes.h"
#include "TextCodec.h"

namespace wConsole::detail {

struct TextCodec::Impl {
  std::string glyph;
};

TextCodec::TextCodec(std::string_view) : impl_(new Impl) {}

TextCodec::~TextCodec() = default;

bool TextCodec::PassesGbk() const { return true; }

const std::string& TextCodec::Glyph(std::uint8_t lead, int trail) {
  if (trail >= 0) {
    impl_->glyph = {static_cast<char>(lead), static_cast<char>(trail)};
  } else {
    impl_->glyph = lead >= 32 && lead != 127 ? std::string(1, static_cast<char>(lead)) : std::string("?");
  }
  return impl_->glyph;
}

std::string TextCodec::ToTerminal(std::string_view gbk, bool keepLineBreaks) {
  std::string out;
  out.reserve(gbk.size());
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(gbk[i]);
    if (i + 1 < gbk.size() && IsGbkLead(b) && IsGbkTrail(static_cast<std::uint8_t>(gbk[i + 1]))) {
      out += gbk.substr(i, 2);
      ++i;
    } else if (b < 32 || b == 127) {
      out += keepLineBreaks && (b == '\r' || b == '\n' || b == '\t') ? static_cast<char>(b) : '?';
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::string TextCodec::ToGbk(std::string_view text) { return std::string(text); }

// The console's output code page as "CP<number>"; the ANSI code page when
// there is no console.
std::string TerminalCodeset() {
  const UINT codePage = GetConsoleOutputCP();
  return "CP" + std::to_string(codePage != 0 ? codePage : GetACP());
}

}  // namespace wConsole::detail
