// POSIX: the terminal's codeset comes from the locale, as for the screens,
// and the console module's codec converts.
#include <cstdio>

#include "PlainText.h"
#include "TextCodec.h"

namespace Adjustor {

const bool SlashOptions = false;

bool PrintText(std::string_view gbk) {
  static wConsole::detail::TextCodec codec(wConsole::detail::TerminalCodeset());
  const std::string text = codec.ToTerminal(gbk, true);
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

std::string GbkToUtf8(std::string_view gbk) {
  static wConsole::detail::TextCodec codec("UTF-8");
  return codec.ToTerminal(gbk, true);
}

}  // namespace Adjustor
