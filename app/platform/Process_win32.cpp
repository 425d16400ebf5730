// Single instance and own path on Windows.
//
// A running copy holds a named mutex, "Local\Tervaskolmirand Adjustor", for
// its whole life; the system drops it however the process ends, so a copy
// ended by Task Manager or a crash leaves no claim behind. A console window
// titled "Tervaskolmirand Adjustor" is no proof of a copy: a console keeps
// the title a program gave it when that program could not give it back
// (ended from outside, crashed). So a window with the title counts only
// where no mutex can be made at all; wherever the mutex is free, the copies
// that left such titles have ended, and the title is taken over (and given
// back at the end as usual).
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
#include "cli/Messages.h"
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
  // "Local\": one claim per logon session, as window titles are per desktop.
  const std::string name = std::string("Local\\") + ConsoleTitle;
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  const bool anotherCopy = mutex == nullptr ? AnotherCopysWindow() : GetLastError() == ERROR_ALREADY_EXISTS;
  if (!anotherCopy) {
    // Without a mutex this copy runs on the window test alone: refusing to
    // run would lock the player out.
    InstanceMutex = mutex;
    return true;
  }
  if (mutex != nullptr) CloseHandle(mutex);
  // The one line a second copy writes; the screen is left alone.
  PrintError(Say(Message::SecondCopy) + "\n");
  return false;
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
      throw std::runtime_error(Say(Message::OwnPathNotGbk));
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
      throw std::runtime_error(Say(Message::ArgumentNotGbk, {std::to_string(i)}));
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
