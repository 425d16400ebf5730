// Windows: the conversions go through UTF-16 with the code page functions; a
// console gets its text as UTF-16, which it shows in any code page.
#include <windows.h>

#include <cstdio>

#include "PlainText.h"

namespace Adjustor {

const bool SlashOptions = true;

namespace {

// 936 is the Windows code page number for GBK.
constexpr UINT Gbk = 936;

std::wstring Wide(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call, with no buffer, only asks for the length. A failure returns 0, which yields an
  // empty string.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& wide, UINT codePage) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // This uses the same two-call pattern as Wide; a failed length count yields an empty string.
  const int length = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

// The code page of the console output goes to, or the OEM code page when the
// program has no console.
UINT OutputCodePage() {
  const UINT codePage = GetConsoleOutputCP();
  return codePage != 0 ? codePage : GetOEMCP();
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  // Files and pipes fail GetConsoleMode, so only a real console handle passes.
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

namespace {

bool Print(DWORD which, std::FILE* stream, std::string_view gbk) {
  const HANDLE out = GetStdHandle(which);
  if (!IsConsole(out)) {
    const UINT codePage = OutputCodePage();
    // In code page 936 the GBK bytes pass through unchanged; otherwise they go through UTF-16 into
    // the console's code page.
    const std::string text = codePage == Gbk ? std::string(gbk) : Narrow(Wide(gbk, Gbk), codePage);
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
  }
  // Flushing the C stream first keeps earlier buffered output ahead of the direct console write.
  std::fflush(stream);
  const std::wstring wide = Wide(gbk, Gbk);
  DWORD written = 0;
  // Empty text counts as success without a write; otherwise every wide character must be written.
  return wide.empty() ||
         (WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0 &&
          written == wide.size());
}

}  // namespace

bool PrintText(std::string_view gbk) { return Print(STD_OUTPUT_HANDLE, stdout, gbk); }

bool PrintError(std::string_view gbk) { return Print(STD_ERROR_HANDLE, stderr, gbk); }

std::string GbkToUtf8(std::string_view gbk) { return Narrow(Wide(gbk, Gbk), CP_UTF8); }

std::string Utf8ToGbk(std::string_view utf8) { return Narrow(Wide(utf8, CP_UTF8), Gbk); }

bool ReadYesNo() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  // When input is not a console, such as a pipe or a file, lines are read exactly as on POSIX.
  if (!GetConsoleMode(input, &mode)) {
    for (;;) {
      char answer[256] = {};
      if (std::fgets(answer, sizeof answer, stdin) == nullptr) return false;
      if (answer[0] == 'y' || answer[0] == 'Y') return true;
      if (answer[0] == 'n' || answer[0] == 'N') return false;
    }
  }
  // Keys typed before the question are discarded so they cannot answer it.
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record{};
    DWORD read = 0;
    // A failed read counts as N.
    if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) return false;
    // Only key presses count; key releases and non-key events are skipped.
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
    // Letter virtual-key codes are the uppercase ASCII codes, so this test matches both y and Y.
    if (key == 'Y' || key == 'N') {
      // Console input records are not echoed, so the answer is written out here.
      PrintText(key == 'Y' ? "Y\n" : "N\n");
      return key == 'Y';
    }
  }
}

// Any Chinese sublanguage counts, since only the primary language is compared.
bool PlayerReadsChinese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE; }

}  // namespace Adjustor
