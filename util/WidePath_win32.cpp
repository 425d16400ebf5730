// GBK text and wide characters, converted by the system in code page 936
// whatever the system's own code pages are. Nothing is guessed: a byte
// sequence that is no GBK, or a character that GBK cannot hold, fails the
// conversion rather than naming some other file.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>

#include "WidePath.h"

namespace xUnit {

namespace {

constexpr UINT Gbk = 936;

}  // namespace

std::optional<std::wstring> WideFromGbk(std::string_view gbk) {
  if (gbk.empty()) return std::wstring();
  if (gbk.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(gbk.size());
  const int length = MultiByteToWideChar(Gbk, MB_ERR_INVALID_CHARS, gbk.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(Gbk, MB_ERR_INVALID_CHARS, gbk.data(), size, wide.data(), length) != length) {
    return std::nullopt;
  }
  return wide;
}

std::optional<std::string> GbkFromWide(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  if (wide.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  const int length = WideCharToMultiByte(Gbk, 0, wide.data(), size, nullptr, 0, nullptr, &lossy);
  if (length <= 0 || lossy) return std::nullopt;
  std::string gbk(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(Gbk, 0, wide.data(), size, gbk.data(), length, nullptr, &lossy) != length || lossy) {
    return std::nullopt;
  }
  return gbk;
}

}  // namespace xUnit
