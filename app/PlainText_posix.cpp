// POSIX: the terminal's codeset comes from the locale, as for the screens,
// and the console module's codec converts.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "PlainText.h"
#include "TextCodec.h"

namespace Adjustor {

const bool SlashOptions = false;

namespace {

bool Print(std::FILE* stream, std::string_view gbk) {
  // The codec is built once, on the first Print, from the terminal codeset as it is at that
  // moment.
  static wConsole::detail::TextCodec codec(wConsole::detail::TerminalCodeset());
  const std::string text = codec.ToTerminal(gbk, true);
  // The result is true only when every byte was written and the flush succeeded.
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

}  // namespace

bool PrintText(std::string_view gbk) { return Print(stdout, gbk); }

bool PrintError(std::string_view gbk) { return Print(stderr, gbk); }

std::string Utf8ToGbk(std::string_view utf8) {
  static wConsole::detail::TextCodec codec("UTF-8");
  return codec.ToGbk(utf8);
}

bool ReadYesNo() {
  for (;;) {
    char answer[256] = {};
    // End of input counts as N.
    if (std::fgets(answer, sizeof answer, stdin) == nullptr) return false;
    if (answer[0] == 'y' || answer[0] == 'Y') return true;
    // Any other first character, including an empty line, asks again with the next line. A line
    // longer than 255 bytes arrives in several pieces, and each piece's first character is tested.
    if (answer[0] == 'n' || answer[0] == 'N') return false;
  }
}

bool PlayerReadsChinese() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first non-empty variable decides, so LC_ALL=C gives false even when LANG begins with
    // "zh".
    if (value != nullptr && *value != '\0') return std::string_view(value).starts_with("zh");
  }
  return false;
}

std::string GbkToUtf8(std::string_view gbk) {
  static wConsole::detail::TextCodec codec("UTF-8");
  // A UTF-8 codec gives the same bytes that Print would write to a UTF-8 terminal.
  return codec.ToTerminal(gbk, true);
}

}  // namespace Adjustor
