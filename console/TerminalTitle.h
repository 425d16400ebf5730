// Whether the window title can be set without leaving it behind: a program
// that names the window must give the old name back when it ends, and only a
// terminal that keeps a stack of titles (pushed with CSI 22;0t, popped with
// CSI 23;0t) does that. No terminal can be asked whether it has one, so the
// answer comes from what the environment says the terminal is; where it
// cannot be known, the window is not named at all.
//
// Platform-free: the caller passes the environment's look-up.
#pragma once

#include <functional>
#include <string_view>

namespace wConsole::detail {

// The value of an environment variable, empty when it is unset.
using EnvironmentLookup = std::function<std::string_view(const char* name)>;

// True inside tmux, and in xterm itself (not a terminal started from it,
// which inherits its variables); false everywhere else, GNU screen included.
bool TitleComesBack(const EnvironmentLookup& environment);

}  // namespace wConsole::detail
