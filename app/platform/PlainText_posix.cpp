// POSIX: the terminal's codeset comes from the locale, as for the screens,
// and the console module's codec converts. A redirection gets the same
// encoding as the terminal would: the locale names what its reader expects.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/PlainText.h"
#include "TextCodec.h"

namespace Adjustor {

bool WriteText(StandardStream stream, std::string_view text, TextForm form) {
  static wConsole::detail::TextCodec codec(wConsole::detail::TerminalCodeset());
  std::FILE* out = stream == StandardStream::Output ? stdout : stderr;
  const std::string bytes = form == TextForm::Gbk ? codec.ToTerminal(text, true) : std::string(text);
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
}

std::string Utf8ToGbk(std::string_view utf8) {
  static wConsole::detail::TextCodec codec("UTF-8");
  return codec.ToGbk(utf8);
}

std::string NativeToGbk(std::string_view native) {
  static wConsole::detail::TextCodec codec(wConsole::detail::TerminalCodeset());
  return codec.ToGbk(native);
}

bool ReadYesNo() { return ReadYesNoLine(); }

bool PlayerReadsChinese() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::string_view(value).starts_with("zh");
  }
  return false;
}

std::string GbkToUtf8(std::string_view gbk) {
  static wConsole::detail::TextCodec codec("UTF-8");
  return codec.ToTerminal(gbk, true);
}

}  // namespace Adjustor
