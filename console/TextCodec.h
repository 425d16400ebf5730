// Text between the program's GBK and the terminal's own encoding. A GBK,
// GB2312 or GB18030 terminal takes the bytes as they are; every other one
// gets UTF-8. Control bytes never reach the terminal as text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "KeyDecoder.h"

namespace wConsole::detail {

class TextCodec {
 public:
  // codeset as the C library names it (nl_langinfo(CODESET)).
  explicit TextCodec(std::string_view codeset);
  ~TextCodec();
  TextCodec(const TextCodec&) = delete;
  TextCodec& operator=(const TextCodec&) = delete;

  // True when the terminal takes GBK bytes as they are.
  bool PassesGbk() const;
  InputCoding Input() const { return PassesGbk() ? InputCoding::Gbk : InputCoding::Utf8; }

  // The terminal bytes for one glyph of the screen: a single byte (one
  // column; a control byte or a byte beyond ASCII shows as '?'), or a GBK
  // double-byte character (trail >= 0) in exactly two columns: a character
  // the terminal draws one column wide is followed by a blank, one that does
  // not convert shows as "??".
  const std::string& Glyph(std::uint8_t lead, int trail = -1);

  // Running GBK text (a title, text after the session) for the terminal;
  // CR, LF and tab are kept when keepLineBreaks is true.
  std::string ToTerminal(std::string_view gbk, bool keepLineBreaks = false);
  // A typed line from the terminal as GBK; a character without a GBK form
  // becomes '?'.
  std::string ToGbk(std::string_view text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The codeset of the terminal, read once from the environment's locale.
std::string TerminalCodeset();

}  // namespace wConsole::detail
