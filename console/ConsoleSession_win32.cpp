// The console the run draws on, and giving it back.
//
// Started from an open console, a program that draws at fixed rows would mix
// its screens with the lines already there; so, as full-screen console
// programs do, the run gets a screen buffer of its own and the user's screen
// is shown again unchanged at the end. The program's texts are GBK, so for the
// run the console's code pages are 936 whatever the system's default is, and
// the earlier ones come back at the end (they belong to the console, which
// outlives the process). So does the title: a console keeps the last title a
// program gave it, and the next copy started in that console would otherwise
// find the title of a copy that has ended.
//
// Stream text goes to the same screen buffer with WriteConsoleA, as the direct
// operations do, so that it lands on the program's screen and is read in the
// same code page. Standard output that is no console (a file, a pipe) keeps
// the C runtime's stream, bytes and line ends as they always were.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>

#include "ConsoleSession.h"

namespace wConsole::detail {

namespace {

constexpr UINT ProgramCodePage = 936;
constexpr SHORT MinimumWidth = 80;
constexpr SHORT MinimumHeight = 25;

// All of these are constant-initialised (null, zero, false), so they are set
// before any module start runs, whatever the order of the files.
HANDLE UserOutput = nullptr;     // standard output at module start
HANDLE ProgramScreen = nullptr;  // the run's own screen buffer
std::atomic<HANDLE> CurrentScreen{nullptr};
UINT SavedInputCodePage = 0;
UINT SavedOutputCodePage = 0;
bool SessionBegun = false;
std::atomic<bool> SessionRunning{false};
std::wstring* SavedTitle = nullptr;  // made once, never freed: used up to exit
std::atomic<bool> TitleChanged{false};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != FALSE;
}

// std::cout on a console: the text of one write statement is collected and
// handed to the console in one WriteConsoleA at the statement's end (unitbuf),
// so a double-byte character is never split between two calls. LF becomes
// CR LF, as the C runtime's text mode writes it.
class ConsoleStreamBuf : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) Append(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    for (std::streamsize i = 0; i < count; ++i) Append(text[i]);
    return count;
  }
  int sync() override {
    const HANDLE screen = CurrentScreen.load();
    std::string_view rest(pending_);
    while (!rest.empty()) {
      DWORD written = 0;
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 0x4000));
      if (!WriteConsoleA(screen, rest.data(), piece, &written, nullptr) || written == 0) {
        pending_.clear();
        return -1;  // the stream sets badbit: a failed write to the screen
      }
      rest.remove_prefix(std::min<std::size_t>(written, rest.size()));
    }
    pending_.clear();
    return 0;
  }

 private:
  void Append(char c) {
    if (c == '\n') pending_ += '\r';
    pending_ += c;
  }
  std::string pending_;
};

// The title is given back apart from the session: it is set even where
// standard output is no console (the console is still there).
void RestoreConsoleTitle() {
  if (TitleChanged.exchange(false) && SavedTitle != nullptr) SetConsoleTitleW(SavedTitle->c_str());
}

BOOL WINAPI OnConsoleControl(DWORD) {
  EndConsoleSession();
  return FALSE;  // the default handling ends the process as before
}

// A buffer the size of the user's window, but never smaller than the screens
// need; a smaller window scrolls over it.
COORD ScreenSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  SHORT width = MinimumWidth;
  SHORT height = MinimumHeight;
  if (GetConsoleScreenBufferInfo(UserOutput, &info)) {
    width = std::max<SHORT>(width, static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1));
    height = std::max<SHORT>(height, static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1));
  }
  return COORD{width, height};
}

}  // namespace

void StartConsoleOutput() {
  UserOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  CurrentScreen = UserOutput;
  if (!IsConsole(UserOutput)) return;
  // Created once and never destroyed: std::cout uses it to the very end.
  static ConsoleStreamBuf* const stream = new ConsoleStreamBuf;
  std::cout.rdbuf(stream);
}

void* ScreenOutput() { return CurrentScreen.load(); }

void BeginConsoleSession() {
  if (SessionBegun || !IsConsole(UserOutput)) return;
  SessionBegun = true;
  SavedInputCodePage = GetConsoleCP();
  SavedOutputCodePage = GetConsoleOutputCP();
  SetConsoleCP(ProgramCodePage);
  SetConsoleOutputCP(ProgramCodePage);

  const HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen != INVALID_HANDLE_VALUE && screen != nullptr) {
    SetConsoleScreenBufferSize(screen, ScreenSize());
    if (SetConsoleActiveScreenBuffer(screen)) {
      ProgramScreen = screen;
      CurrentScreen = screen;
      SetStdHandle(STD_OUTPUT_HANDLE, screen);
    } else {
      // Without a screen of its own the run draws on the user's, as before.
      CloseHandle(screen);
    }
  }
  SessionRunning = true;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  std::atexit(EndConsoleSession);
}

void RememberConsoleTitle() {
  if (SavedTitle != nullptr) return;
  // GetConsoleTitleW has no way to ask for the length: a buffer of the
  // longest title a console keeps.
  std::wstring title(32768, L'\0');
  const DWORD length = GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size()));
  title.resize(std::min<std::size_t>(length, title.size() - 1));
  SavedTitle = new std::wstring(std::move(title));
  TitleChanged = true;
  std::atexit(RestoreConsoleTitle);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void EndConsoleSession() {
  RestoreConsoleTitle();
  // Once, whichever way out comes first (a control event arrives on a thread
  // of its own).
  if (!SessionRunning.exchange(false)) return;
  if (ProgramScreen != nullptr) {
    SetConsoleActiveScreenBuffer(UserOutput);
    SetStdHandle(STD_OUTPUT_HANDLE, UserOutput);
    CurrentScreen = UserOutput;
    // The handle stays open: a write still on its way on the main thread
    // while a control event ends the run must not reach a closed handle.
  }
  if (SavedInputCodePage != 0) SetConsoleCP(SavedInputCodePage);
  if (SavedOutputCodePage != 0) SetConsoleOutputCP(SavedOutputCodePage);
}

}  // namespace wConsole::detail
