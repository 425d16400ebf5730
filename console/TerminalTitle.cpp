#include "TerminalTitle.h"

namespace wConsole::detail {

bool TitleComesBack(const EnvironmentLookup& environment) {
  const std::string_view term = environment("TERM");
  const auto termIs = [&](std::string_view prefix) { return term.substr(0, prefix.size()) == prefix; };
  // GNU screen has no title stack; inside it nothing else counts, since the
  // variables of the terminal it runs in are inherited.
  if (!environment("STY").empty()) return false;
  // tmux keeps a title stack per pane; its panes say TERM=screen* or tmux*.
  if (!environment("TMUX").empty()) return termIs("screen") || termIs("tmux");
  // xterm sets XTERM_VERSION for its child. Another terminal started from
  // xterm inherits it, so one that names itself, or says TERM other than
  // xterm's, is not taken for xterm.
  if (environment("XTERM_VERSION").empty() || !termIs("xterm")) return false;
  for (const char* other : {"VTE_VERSION", "KONSOLE_VERSION", "KITTY_WINDOW_ID", "ALACRITTY_WINDOW_ID", "TERM_PROGRAM",
                            "WT_SESSION"}) {
    if (!environment(other).empty()) return false;
  }
  return true;
}

}  // namespace wConsole::detail
