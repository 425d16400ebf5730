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
//
// Paths are GBK text, as every text of the program; the system is asked with
// wide characters, so a path with Chinese characters works whatever the
// system's ANSI code page is.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "Startup.h"
#include "Process.h"
#include "xUnitWidePath.h"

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
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                              "cannot find the program's own path");
    }
    // A full buffer means the path was cut short: try again with more room.
    if (length < buffer.size()) {
      const std::wstring path(buffer.data(), length);
      if (const auto gbk = xUnit::GbkFromWide(path)) return *gbk;
      // A character without a GBK form: the short (8.3) form of the path
      // names the same file in plain ASCII where the volume keeps one.
      std::vector<wchar_t> shortPath(buffer.size());
      const DWORD shortLength =
          GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
      if (shortLength > 0 && shortLength < shortPath.size()) {
        if (const auto gbk = xUnit::GbkFromWide(std::wstring(shortPath.data(), shortLength))) return *gbk;
      }
      throw std::runtime_error("the program's own path holds characters that code page 936 cannot show");
    }
    buffer.resize(buffer.size() * 2);
    if (buffer.size() > 65536) {
      throw std::system_error(ERROR_INSUFFICIENT_BUFFER, std::system_category(), "cannot find the program's own path");
    }
  }
}

// The console was made for this run alone when this process is the only one
// attached to it. Keys typed before the report are dropped, so that the
// report is not dismissed before it could be read. A console whose input
// cannot be read (the very error being reported, perhaps) is not waited on.
void KeepErrorReportVisible() {
  DWORD processes[2] = {};
  if (GetConsoleProcessList(processes, 2) != 1) return;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) return;
  std::fputs("Press any key to close this window.\n", stderr);
  std::fflush(stderr);
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

// A Windows console shows every screen.
bool TerminalCanShowScreens() { return true; }

}  // namespace Adjustor
