// Single instance and own path on Windows.
//
// A running copy is known by its console window's title: a top-level window
// titled "Tervaskolmirand Adjustor", of any class, means another copy. This
// copy's own console window never counts: a console keeps the title an
// earlier program gave it when that program did not give it back (a copy
// that crashed, another program), and a copy started there must still run.
//
// A console without a window of its own (a pseudo-console of a terminal
// application, a console shown on a Unix terminal) carries its title nowhere
// that FindWindowA looks, so each copy also holds a named mutex of the same
// name for its whole life; the system drops it however the process ends, so
// a crash never leaves a stale claim behind.
//
// Paths are GBK text, as every text of the program; the system is asked with
// wide characters, so a path with Chinese characters works whatever the
// system's ANSI code page is. The command line is read the same way: the
// arguments main receives are in the ANSI code page, where every character
// outside it has become "?".
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "Program.h"
#include "platform/PlainText.h"
#include "platform/Process.h"
#include "WidePath.h"

namespace Adjustor {

const bool SlashOptions = true;

bool StandardOutputClosedAtStart() { return false; }

namespace {

HANDLE InstanceMutex = nullptr;

// A window with the program's title other than this process's console window.
bool AnotherCopysWindow() {
  const HWND own = GetConsoleWindow();
  for (HWND window = FindWindowExA(nullptr, nullptr, nullptr, ConsoleTitle); window != nullptr;
       window = FindWindowExA(nullptr, window, nullptr, ConsoleTitle)) {
    if (window != own) return true;
  }
  return false;
}

// The GBK form of a path, or where a character has none the short (8.3) form
// of the path, which names the same file in plain ASCII where the volume
// keeps one.
std::optional<std::string> GbkOrShortPath(const std::wstring& path) {
  if (auto gbk = xUnit::GbkFromWide(path)) return gbk;
  std::vector<wchar_t> shortPath(path.size() + MAX_PATH);
  const DWORD shortLength = GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
  if (shortLength == 0 || shortLength >= shortPath.size()) return std::nullopt;
  return xUnit::GbkFromWide(std::wstring(shortPath.data(), shortLength));
}

}  // namespace

bool ClaimSingleInstance() {
  if (InstanceMutex != nullptr) return true;
  if (AnotherCopysWindow()) return false;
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

bool MenusAreOpen() {
  if (InstanceMutex != nullptr) return false;  // this process holds the claim itself
  const std::string name = std::string("Local\\") + ConsoleTitle;
  const HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  if (mutex == nullptr) return false;
  CloseHandle(mutex);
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
      if (const auto gbk = GbkOrShortPath(std::wstring(buffer.data(), length))) return *gbk;
      throw std::runtime_error("the program's own path holds characters that code page 936 cannot show");
    }
    buffer.resize(buffer.size() * 2);
    if (buffer.size() > 65536) {
      throw std::system_error(ERROR_INSUFFICIENT_BUFFER, std::system_category(), "cannot find the program's own path");
    }
  }
}

std::wstring ClosedQuotedFolders(const std::wstring& commandLine) {
  std::wstring line;
  line.reserve(commandLine.size() + 4);
  bool quoted = false;
  for (std::size_t i = 0; i < commandLine.size(); ++i) {
    const wchar_t c = commandLine[i];
    if (c != L'\\' && c != L'"') {
      line += c;
      continue;
    }
    std::size_t backslashes = 0;
    while (i < commandLine.size() && commandLine[i] == L'\\') {
      ++backslashes;
      ++i;
    }
    line.append(backslashes, L'\\');
    if (i == commandLine.size() || commandLine[i] != L'"') {
      --i;  // the backslashes stand for themselves
      continue;
    }
    const bool atArgumentEnd = i + 1 == commandLine.size() || commandLine[i + 1] == L' ' || commandLine[i + 1] == L'\t';
    if (backslashes % 2 == 1 && quoted && atArgumentEnd) {
      // "C:\游戏\": the last backslash is the folder's, the quote closes.
      line += L'\\';
      ++backslashes;
    }
    line += L'"';
    if (backslashes % 2 == 0) quoted = !quoted;
  }
  return line;
}

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  const std::wstring commandLine = ClosedQuotedFolders(GetCommandLineW());
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> words(CommandLineToArgvW(commandLine.c_str(), &count),
                                                            &LocalFree);
  if (!words) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "cannot read the command line");
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) {
    const std::wstring word(words.get()[i]);
    const auto gbk = GbkOrShortPath(word);
    if (!gbk) {
      throw std::runtime_error("argument " + std::to_string(i) +
                               " holds characters that code page 936 cannot show and names no file"
                               " with a short name");
    }
    arguments.push_back(*gbk);
  }
  return arguments;
}

// The console was made for this run alone when this process is the only one
// attached to it. Keys typed before the prompt shows are dropped, so that the
// report is not dismissed before it could be read. A console whose input
// cannot be read (the very error being reported, perhaps) is not waited on.
void KeepErrorReportVisible() {
  DWORD processes[2] = {};
  if (GetConsoleProcessList(processes, 2) != 1) return;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) return;
  // Dropped before the prompt shows: a key pressed once it is there counts.
  FlushConsoleInputBuffer(input);
  WriteText(StandardStream::Error, "请按任意键关闭本窗口。Press any key to close this window.\n");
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
