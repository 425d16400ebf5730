// The standard handles of the process, as both platforms use them: whether
// standard input and output are terminals (consoles on Windows), and raw
// waits and reads on standard input, which the console module uses for input
// that is read byte by byte. The full-screen session of a POSIX terminal
// builds on this (FullScreenSession.h); a Windows console keeps its own
// modes and needs none of that.
#pragma once

#include <cstddef>

namespace wConsole::detail {

// Notes what standard input and output are (on POSIX also saves the input
// terminal's settings). Runs once at module start.
void StartTerminal();
bool InputIsTerminal();
bool OutputIsTerminal();

enum class WaitResult { Ready, Timeout, Interrupted };
// Waits until standard input can be read, timeoutMs passes (-1: no limit),
// or (on POSIX) a resize or return from a stop interrupts the wait.
WaitResult WaitForInput(int timeoutMs);
// A raw read from standard input: the count read, 0 at its end, -1 on an
// error. From a terminal (POSIX) it never blocks: with nothing queued it
// fails with EAGAIN.
long ReadInput(char* buffer, std::size_t size);

}  // namespace wConsole::detail
