// POSIX: the terminal's codeset comes from the locale, as for the screens,
// and the console module's codec converts. A redirection gets the same
// encoding as the terminal would: the locale names what its reader expects.
#include <cstdio>

#include "PlainText.h"
#include "TextCodec.h"

namespace Adjustor {

bool WriteText(StandardStream stream, std::string_view text, TextForm form) {
  static wConsole::detail::TextCodec codec(wConsole::detail::TerminalCodeset());
  std::FILE* out = stream == StandardStream::Output ? stdout : stderr;
  const std::string bytes = form == TextForm::Gbk ? codec.ToTerminal(text, true) : std::string(text);
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
}

std::string GbkToUtf8(std::string_view gbk) {
  static wConsole::detail::TextCodec codec("UTF-8");
  return codec.ToTerminal(gbk, true);
}

}  // namespace Adjustor
