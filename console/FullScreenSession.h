// The full-screen session of a POSIX terminal: input modes, the session and
// giving the terminal back on every way out, raw writes, and the signals that
// concern a full-screen program (resize, stop, fatal signals).
#pragma once

#include <cstdint>
#include <string_view>

#include "StandardHandles.h"

namespace wConsole::detail {

// Reads the settings of the terminal on standard input as the ones to give
// back, and derives the Keys mode from them (at module start, before the
// program changes anything); false when they cannot be read.
bool SaveInputSettings();

// Ends a WaitForInput that is running, as Interrupted: the signal handlers
// note a resize or a return from a stop with it. Async-signal-safe; defined
// with the standard handles.
void WakeInputWait();

// Waits at most timeoutMs for WakeInputWait, without looking at standard
// input (which, in the background, is the shell's). Defined with the
// standard handles.
void WaitForWake(int timeoutMs);

// The output terminal's size; false when it cannot be read.
bool TerminalSize(int& width, int& height);

// Input modes of a terminal on standard input. Original is what the process
// started with; Keys reads single keys and typed lines alike (non-canonical,
// no echo, no flow control, Enter gives CR, no key a signal). Typed lines are
// edited by the program itself, never by the terminal.
enum class InputMode { Original = 0, Keys = 1 };
void SetInputMode(InputMode mode);
InputMode CurrentInputMode();
// Whether the program is in the terminal's foreground (or the terminal has
// no job control), so that it may read and write. Found in the foreground
// after any stop or spell in the background (caught or not: Ctrl+Z, a
// SIGSTOP from outside, a stop for reading or writing in the background), by
// whatever path it got there (fg with its SIGCONT, or fg of a job running in
// the background, which no signal announces), or with the terminal's
// settings not the program's, it takes the terminal again: its input mode
// and the whole session's enter sequence, and a full repaint noted
// (TakeRepaint) at a size read again. Called on every wake-up of a wait.
bool TakeTerminalIfForeground();

// The signal a key byte raised under the terminal's settings of the start
// (its interrupt, quit and suspend characters, where those settings made
// keys signals); 0 for any other byte. The Keys mode makes no key a signal,
// so that bytes inside a paste stay data; a key read outside one is raised
// with RaiseKeySignal, as the terminal would have.
int SignalOfKey(unsigned char byte);
// Sends signal to the program's process group, as the terminal sends a
// key's signal to its foreground group (SIGTSTP then stops the run through
// the same path as a suspend from outside: the terminal given back first).
void RaiseKeySignal(int signal);

// Starts the full-screen session: writes saveBytes and enterBytes and from
// now on gives the terminal back with leaveBytes on every way out. A return
// to the foreground sends enterBytes again, after saveBytes only where the
// terminal had been given back. Again with a session running, only replaces
// the bytes used to re-enter.
void BeginSession(std::string_view saveBytes, std::string_view enterBytes, std::string_view leaveBytes);
bool SessionActive();
// The terminal shows the session and the program is in its foreground: what
// is written now reaches the user's screen, not the shell's.
bool TerminalOwned();
// Gives the terminal back: the session's leave bytes (when a session runs)
// and the input settings of the start. Harmless when there is nothing to
// give back. Errors are ignored.
void GiveBack();
// Notes resizes from now on (for a screen that is rendered).
void WatchResize();
// A resize or a return from a stop since the last call.
bool TakeResize();
bool TakeRepaint();
// How many times the terminal has been taken again so far: a wait that sees
// this change shows the screen again before it reads a key.
unsigned TerminalTakes();

// Writes all of bytes to standard output with one write(2), looping only on
// a short write or an interruption; false when writing failed for good.
bool WriteOut(std::string_view bytes);
// write(2) calls made on standard output so far.
std::uint64_t WriteCalls();

}  // namespace wConsole::detail
