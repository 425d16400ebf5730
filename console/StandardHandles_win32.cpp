// The standard handles on Windows: telling consoles from pipes and files, and
// raw waits and reads, which the console module uses for standard input that
// is no console. A console keeps its own input mode, so there is no terminal
// mode to switch or give back; the run's own screen is ConsoleSession_win32.cpp.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>

#include "StandardHandles.h"

namespace wConsole::detail {

namespace {

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
bool inputIsConsole = false;
bool outputIsConsole = false;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != FALSE;
}

// A pipe tells how much it holds without blocking; it is polled in short
// steps because a pipe handle cannot be waited on.
WaitResult WaitForPipe(int timeoutMs) {
  const DWORD step = 5;
  DWORD waited = 0;
  for (;;) {
    DWORD available = 0;
    // A broken pipe (the writer has gone) is ready: the read reports its end.
    if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) || available > 0) return WaitResult::Ready;
    if (timeoutMs >= 0 && waited >= static_cast<DWORD>(timeoutMs)) return WaitResult::Timeout;
    Sleep(step);
    waited += step;
  }
}

}  // namespace

void StartTerminal() {
  input = GetStdHandle(STD_INPUT_HANDLE);
  output = GetStdHandle(STD_OUTPUT_HANDLE);
  inputIsConsole = IsConsole(input);
  outputIsConsole = IsConsole(output);
}

bool InputIsTerminal() { return inputIsConsole; }
bool OutputIsTerminal() { return outputIsConsole; }

WaitResult WaitForInput(int timeoutMs) {
  switch (GetFileType(input)) {
    case FILE_TYPE_PIPE:
      return WaitForPipe(timeoutMs);
    case FILE_TYPE_CHAR: {
      // A console input handle is signalled while events are queued.
      const DWORD result = WaitForSingleObject(input, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
      return result == WAIT_TIMEOUT ? WaitResult::Timeout : WaitResult::Ready;
    }
    default:
      return WaitResult::Ready;  // a file never makes a read wait
  }
}

long ReadInput(char* buffer, std::size_t size) {
  DWORD got = 0;
  const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 0x10000));
  if (!ReadFile(input, buffer, piece, &got, nullptr)) {
    // A pipe whose writer has gone has simply ended.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return static_cast<long>(got);
}

}  // namespace wConsole::detail
