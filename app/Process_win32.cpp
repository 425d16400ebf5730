// Single instance and own path on Windows.
//
// A running copy is known by its console window's title: a top-level window
// titled "Tervaskolmirand Adjustor", of any class, means another copy. The
// test runs before this copy sets its own title, so it never finds itself.
//
// A console without a window of its own (a pseudo-console of a terminal
// application, a console shown on a Unix terminal) carries its title nowhere
// that FindWindowA looks, so each copy also holds a named mutex of the same
// name for its whole life; the system drops it however the process ends, so
// a crash never leaves a stale claim behind.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <system_error>
#include <vector>

#include "Adjustor.h"
#include "Process.h"

namespace Adjustor {

namespace {

HANDLE InstanceMutex = nullptr;

}  // namespace

bool ClaimSingleInstance() {
  if (InstanceMutex != nullptr) return true;
  if (FindWindowA(nullptr, ConsoleTitle) != nullptr) return false;
  // "Local\": one claim per logon session, as window titles are per desktop.
  const std::string name = std::string("Local\\") + ConsoleTitle;
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) {
    // No mutex could be made: the test cannot be made, and refusing to run
    // would lock the user out, so this copy runs on the window test alone.
    return true;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  InstanceMutex = mutex;
  return true;
}

std::string OwnExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                              "cannot find the program's own path");
    }
    // A full buffer means the path was cut short: try again with more room.
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
    if (buffer.size() > 65536) {
      throw std::system_error(ERROR_INSUFFICIENT_BUFFER, std::system_category(), "cannot find the program's own path");
    }
  }
}

// A Windows console shows every screen.
bool TerminalCanShowScreens() { return true; }

}  // namespace Adjustor
