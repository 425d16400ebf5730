// POSIX: the terminal's codeset comes from the locale, as for the screens,
// and the console module's codec converts. A redirection gets the same
// encoding as the terminal would: the locale names what its reader expects.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/PlainText.h"
#include "platform/Process.h"
#include "TextCodec.h"

namespace Adjustor {

namespace {

// The first loss of standard output, kept until the end of the run.
OutputLoss outputLoss = OutputLoss::None;

// Why a write failed, by its error number. SIGPIPE is ignored (see the
// console module's start), so a pipe whose reader has gone fails with EPIPE.
OutputLoss LossOf(int error) {
  switch (error) {
    case EBADF:
      return OutputLoss::Closed;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return OutputLoss::NoSpace;
    case EPIPE:
      return OutputLoss::ReaderGone;
    default:
      return OutputLoss::Failed;
  }
}

}  // namespace

bool WriteText(StandardStream stream, std::string_view text, TextForm form) {
  static wConsole::detail::TextCodec codec(wConsole::detail::TerminalCodeset());
  std::FILE* out = stream == StandardStream::Output ? stdout : stderr;
  // A standard output closed at start is /dev/null now: its text goes
  // nowhere, which the settings options report.
  if (stream == StandardStream::Output && StandardOutputClosedAtStart()) {
    if (outputLoss == OutputLoss::None) outputLoss = OutputLoss::Closed;
    return false;
  }
  const std::string bytes = form == TextForm::Gbk ? codec.ToTerminal(text, true) : std::string(text);
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
  if (!written && stream == StandardStream::Output && outputLoss == OutputLoss::None) outputLoss = LossOf(errno);
  return written;
}

OutputLoss StandardOutputLoss() {
  if (outputLoss == OutputLoss::None && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) {
    outputLoss = LossOf(errno);
  }
  return outputLoss;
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
