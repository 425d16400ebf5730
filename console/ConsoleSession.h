// Internal to wConsole on Windows: the console the run draws on. Until the
// session begins that is the console behind standard output; from then on it
// is a screen buffer of the program's own, in code page 936, and the user's
// screen and code pages come back when the session ends.
#pragma once

namespace wConsole::detail {

// Module start: notes standard output and, when it is a console, routes
// std::cout through the console calls onto the current screen (ScreenOutput).
void StartConsoleOutput();

// The console screen buffer every screen operation uses (a HANDLE).
void* ScreenOutput();

// Sets the console's input and output code pages to 936 and makes a screen
// buffer of the program's own (at least 80 x 25, blank) the active one, when
// standard output is a console. Once per run; later calls do nothing. From
// here on every way out gives the console back: EndConsoleSession, the end of
// the process through exit, and Ctrl+C, Ctrl+Break or the window closing.
void BeginConsoleSession();

// Gives the console back: the user's screen buffer active again, the earlier
// code pages and title restored. Harmless when no session began, and done
// only once.
void EndConsoleSession();

// Notes the console's title before the program's first change of it, so that
// EndConsoleSession (or the end of the process through exit) gives it back.
// Once per run; later calls do nothing.
void RememberConsoleTitle();

}  // namespace wConsole::detail
