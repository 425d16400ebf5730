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
// no echo, no flow control, Enter gives CR, Ctrl+C still interrupts). Typed
// lines are edited by the program itself, never by the terminal.
enum class InputMode { Original = 0, Keys = 1 };
void SetInputMode(InputMode mode);
InputMode CurrentInputMode();
// Whether the program is in the terminal's foreground (or the terminal has
// no job control), so that it may read and write. Found in the foreground
// with the terminal not taken, by whatever path it got there (fg after a
// stop, or fg of a job running in the background, which no signal
// announces), it takes the terminal again: its input mode and session, and
// a full repaint noted (TakeRepaint). Called on every wake-up of a wait.
bool TakeTerminalIfForeground();

// Starts the full-screen session: writes enterBytes and from now on gives
// the terminal back with leaveBytes on every way out. Again with a session
// running, only replaces the bytes used to re-enter after a stop.
void BeginSession(std::string_view enterBytes, std::string_view leaveBytes);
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

// Writes all of bytes to standard output with one write(2), looping only on
// a short write or an interruption; false when writing failed for good.
bool WriteOut(std::string_view bytes);
// write(2) calls made on standard output so far.
std::uint64_t WriteCalls();

}  // namespace wConsole::detail
