// Shared by the Windows unit tests: the temporary directory of all tests,
// and file times read and set without the code under test.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include "../support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace WinTest {

// The tests' shared temporary directory; on Windows its destructor also
// clears the read-only attribute of the files a test left so.
using TestSupport::ReadWholeFile;
using TestSupport::TempDir;

// The three times of a file, straight from the file system (UTC).
struct Times {
  FILETIME Creation{}, LastAccess{}, LastWrite{};
};

inline std::uint64_t Ticks(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

inline FILETIME FromTicks(std::uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// A UTC instant from calendar fields.
inline FILETIME Utc(int y, int mo, int d, int h, int mi, int s, int ms) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(mo);
  st.wDay = static_cast<WORD>(d);
  st.wHour = static_cast<WORD>(h);
  st.wMinute = static_cast<WORD>(mi);
  st.wSecond = static_cast<WORD>(s);
  st.wMilliseconds = static_cast<WORD>(ms);
  FILETIME ft{};
  EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
  return ft;
}

inline Times ReadTimes(const std::string& path) {
  Times t;
  const HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
  if (file == INVALID_HANDLE_VALUE) return t;
  EXPECT_TRUE(GetFileTime(file, &t.Creation, &t.LastAccess, &t.LastWrite));
  CloseHandle(file);
  return t;
}

inline void WriteTimes(const std::string& path, const Times& t) {
  const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  EXPECT_TRUE(SetFileTime(file, &t.Creation, &t.LastAccess, &t.LastWrite));
  CloseHandle(file);
}

// The instant a time comes back as after a pass through the MS-DOS form:
// the even second at or before it. Offsets from UTC are whole minutes, so
// the local and the UTC second agree on being even.
inline std::uint64_t EvenSecond(const FILETIME& t) {
  constexpr std::uint64_t TwoSeconds = 20'000'000;
  return Ticks(t) / TwoSeconds * TwoSeconds;
}

// Wine on a Unix file system keeps no creation time: it reports one made up
// from the other times and cannot set it.
inline bool RunsOnWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

inline std::string OwnPath() {
  char path[MAX_PATH * 4] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, length);
}

}  // namespace WinTest
