// The game file's name in a directory and the .ini's text as a file name on
// Windows. The file system ignores letter case already, so MAIN.EXE is found
// under the name Main.exe.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>
#include <string>

#include "locate/GameLocator.h"
#include "WidePath.h"

namespace Adjustor {

namespace {

// UTF-8 text as wide characters; nothing for bytes that are no UTF-8.
std::optional<std::wstring> WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  if (utf8.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length) != length) {
    return std::nullopt;
  }
  return wide;
}

}  // namespace

std::string GameFileIn(const std::string& directory) { return directory + "Main.exe"; }

// Paths are GBK text in this program: a UTF-8 line is converted, and one with
// a character that GBK cannot hold names nothing.
std::optional<std::string> PathText(const IniText& line) {
  if (line.Encoding == TextEncoding::Gbk) return line.Text;
  const auto wide = WideFromUtf8(line.Text);
  if (!wide) return std::nullopt;
  return xUnit::GbkFromWide(*wide);
}

std::optional<std::string> UserIniFilePath() { return std::nullopt; }

}  // namespace Adjustor
