// Windows: the conversions go through UTF-16 with the code page functions. A
// console gets its text as UTF-16, which it shows in any code page. A file
// or pipe gets one rule: the console's code page where it can hold every
// character (936 and 54936, the Chinese ones, and 65001, UTF-8), so that
// "| more" and "> file" read right where the player reads them; UTF-8
// elsewhere (437, 850, 1252... have no Chinese characters and would turn
// each into "?"), which Notepad and PowerShell read. A settings file's bytes
// (TextForm::Utf8) go to a file or pipe exactly as the file holds them, mark
// and CR LF included, so "/export - > f.txt" gives what "/export f.txt" does.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>

#include "platform/PlainText.h"

namespace Adjustor {

namespace {

constexpr UINT Gbk = 936;

std::wstring Wide(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& wide, UINT codePage) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

// A console's line ends are CR LF, as the stdio text mode writes them.
std::wstring WithConsoleLineEnds(const std::wstring& text) {
  std::wstring lines;
  lines.reserve(text.size() + text.size() / 16);
  for (const wchar_t c : text) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  return lines;
}

// The first loss of standard output, kept until the end of the run.
OutputLoss outputLoss = OutputLoss::None;

// Why a write through the C library failed, by its error number (the C
// library's own, which it takes from the system's error).
OutputLoss LossOfErrno(int error) {
  switch (error) {
    case EBADF:
      return OutputLoss::Closed;
    case ENOSPC:
    case EFBIG:
      return OutputLoss::NoSpace;
    case EPIPE:
      return OutputLoss::ReaderGone;
    default:
      return OutputLoss::Failed;
  }
}

// Why a write to the console failed, by the system's error.
OutputLoss LossOfConsoleWrite(DWORD error) {
  switch (error) {
    case ERROR_INVALID_HANDLE:
      return OutputLoss::Closed;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return OutputLoss::ReaderGone;
    default:
      return OutputLoss::Failed;
  }
}

void NoteLoss(StandardStream stream, OutputLoss loss) {
  if (stream == StandardStream::Output && outputLoss == OutputLoss::None) outputLoss = loss;
}

}  // namespace

namespace {

// The code page of text redirected to a file or pipe (see above); without a
// console (0) UTF-8.
UINT RedirectedCodePage() {
  const UINT console = GetConsoleOutputCP();
  return console == 936 || console == 54936 || console == CP_UTF8 ? console : CP_UTF8;
}

// A settings file's bytes as a console shows them: its mark and the CR of
// its line ends are no text (the console's line end is added again).
std::string AsConsoleText(std::string_view fileBytes) {
  if (fileBytes.starts_with("\xEF\xBB\xBF")) fileBytes.remove_prefix(3);
  std::string text;
  text.reserve(fileBytes.size());
  for (std::size_t i = 0; i < fileBytes.size(); ++i) {
    if (fileBytes[i] == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n') continue;
    text += fileBytes[i];
  }
  return text;
}

}  // namespace

bool WriteText(StandardStream stream, std::string_view text, TextForm form) {
  std::FILE* file = stream == StandardStream::Output ? stdout : stderr;
  const HANDLE handle = GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  const bool fileBytes = form == TextForm::Utf8;
  const UINT from = fileBytes ? CP_UTF8 : Gbk;
  std::fflush(file);
  if (IsConsole(handle)) {
    const std::wstring wide = WithConsoleLineEnds(Wide(fileBytes ? AsConsoleText(text) : std::string(text), from));
    DWORD written = 0;
    const bool shown =
        wide.empty() || (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0 &&
                         written == wide.size());
    if (!shown) NoteLoss(stream, LossOfConsoleWrite(GetLastError()));
    return shown;
  }
  const std::string bytes = fileBytes ? std::string(text) : Narrow(Wide(text, from), RedirectedCodePage());
  // A file's bytes pass the stdio text mode untouched, which would make its
  // CR LF into CR CR LF.
  const int previousMode = fileBytes ? _setmode(_fileno(file), _O_BINARY) : -1;
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
  const int error = errno;
  if (previousMode != -1) _setmode(_fileno(file), previousMode);
  if (!written) NoteLoss(stream, LossOfErrno(error));
  return written;
}

OutputLoss StandardOutputLoss() {
  if (outputLoss == OutputLoss::None && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) {
    outputLoss = LossOfErrno(errno);
  }
  return outputLoss;
}

std::string GbkToUtf8(std::string_view gbk) { return Narrow(Wide(gbk, Gbk), CP_UTF8); }

std::string Utf8ToGbk(std::string_view utf8) { return Narrow(Wide(utf8, CP_UTF8), Gbk); }

std::string NativeToGbk(std::string_view native) { return std::string(native); }

bool ReadYesNo() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) return ReadYesNoLine();
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) return false;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
    if (key == 'Y' || key == 'N') {
      PrintText(key == 'Y' ? "Y\n" : "N\n");
      return key == 'Y';
    }
  }
}

bool PlayerReadsChinese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE; }

}  // namespace Adjustor
