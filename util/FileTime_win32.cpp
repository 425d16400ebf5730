// Files and timestamps on Windows. The file system keeps UTC; date-time values
// are local. FileTimeToLocalFileTime and LocalFileTimeToFileTime both apply
// the offset from UTC in effect when they run, whatever the season of the
// time converted, so a time read and written back within one run lands on the
// same instant, less the two-second cut of the MS-DOS form, as long as the
// offset does not change in between. A FileInstant stays in UTC and needs no
// offset, so it survives such a change.
//
// Paths are GBK text, handed to the system as wide characters
// (WidePath.h); a path that is no valid GBK names nothing.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <string>

#include "xUnit.h"
#include "DateTime.h"
#include "WidePath.h"

namespace xUnit {

const char PathDelimiter = '\\';

namespace {

// A directory search treats '*' and '?' as wildcards and would answer for
// whichever entry matches first. No file name holds them, so such a path
// names nothing.
bool HasWildcard(const std::string& path) { return path.find_first_of("*?") != std::string::npos; }

// A FILETIME counts 100-nanosecond ticks since 1601-01-01 UTC.
constexpr std::int64_t TicksPerSecond = 10'000'000;
constexpr std::int64_t SecondsFrom1601To1970 = 11'644'473'600;

FileInstant InstantOf(const FILETIME& time) {
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  FileInstant instant;
  instant.Seconds = ticks / TicksPerSecond - SecondsFrom1601To1970;
  instant.Nanoseconds = static_cast<std::int32_t>(ticks % TicksPerSecond * 100);
  return instant;
}


// Sets the selected time of the file at path to the UTC file time utc.
bool SetTimeAt(const std::string& path, FileTimeKind kind, const FILETIME& utc) {
  if (kind != Creation && kind != LastWrite && kind != LastAccess) return false;
  // Opening for writing refuses a missing file, a directory, a file with the
  // read-only attribute and one that another program holds without sharing.
  const auto wide = WideFromGbk(path);
  if (!wide) return false;
  const HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // A device name (CON, NUL, COM1) opens too but has no file information and
  // no times to set. The read-only attribute is tested again on the open file
  // for a file system that lets a privileged caller open it for writing.
  bool result = false;
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(file, &information) &&
      (information.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0) {
    result = SetFileTime(file, kind == Creation ? &utc : nullptr, kind == LastAccess ? &utc : nullptr,
                         kind == LastWrite ? &utc : nullptr) != FALSE;
  }
  CloseHandle(file);
  return result;
}

}  // namespace

bool FileTimeOf(const FileInstant& instant, _FILETIME& time) {
  if (instant.Seconds < -SecondsFrom1601To1970 || instant.Seconds > INT64_MAX / TicksPerSecond - SecondsFrom1601To1970) {
    return false;
  }
  const std::uint64_t ticks = static_cast<std::uint64_t>((instant.Seconds + SecondsFrom1601To1970) * TicksPerSecond +
                                                         instant.Nanoseconds / 100);
  time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return true;
}

std::filesystem::path NativePath(const std::string& path) {
  return std::filesystem::path(WideFromGbk(path).value_or(std::wstring()));
}

bool FileExists(const std::string& path) {
  const auto wide = WideFromGbk(path);
  if (!wide) return false;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool GetFileInstant(const std::string& path, FileTimeKind kind, FileInstant& instant) {
  const auto wide = WideFromGbk(path);
  if (!wide || HasWildcard(path)) return false;
  // Any kind of entry counts: read-only, hidden, system, directory, archive.
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW(wide->c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  FILETIME utc{};
  switch (kind) {
    case Creation:
      utc = entry.ftCreationTime;
      break;
    case LastAccess:
      utc = entry.ftLastAccessTime;
      break;
    case LastWrite:
    default:
      utc = entry.ftLastWriteTime;
      break;
  }
  FindClose(search);
  instant = InstantOf(utc);
  return true;
}

DateTime LocalDateTime(const FileInstant& instant) {
  FILETIME utc{};
  FILETIME local{};
  SYSTEMTIME system{};
  if (!FileTimeOf(instant, utc) || !FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &system)) {
    return 0;
  }
  DateTimeFields fields;
  fields.Year = system.wYear;
  fields.Month = system.wMonth;
  fields.Day = system.wDay;
  fields.Hour = system.wHour;
  fields.Minute = system.wMinute;
  fields.Second = system.wSecond;
  fields.Millisecond = system.wMilliseconds;
  DateTime value = 0;
  // A local year after 9999 has no date-time value: "no time".
  return EncodeDateTime(fields, value) ? value : 0;
}

DateTime GetFileDateTime(const std::string& path, FileTimeKind kind) {
  FileInstant instant;
  return GetFileInstant(path, kind, instant) ? LocalDateTime(instant) : 0;
}

bool SetFileDateTime(const std::string& path, FileTimeKind kind, DateTime value) {
  // A value outside 1980..2107 has no MS-DOS form (date 0, which names no
  // day), so nothing is converted or set for it.
  DateTimeFields fields;
  WORD dosDate = 0;
  WORD dosTime = 0;
  FILETIME local{};
  FILETIME utc{};
  return DecodeDateTime(value, fields) && FieldsToDosDateTime(fields, dosDate, dosTime) &&
         DosDateTimeToFileTime(dosDate, dosTime, &local) && LocalFileTimeToFileTime(&local, &utc) &&
         SetTimeAt(path, kind, utc);
}

bool SetFileInstant(const std::string& path, FileTimeKind kind, const FileInstant& instant) {
  // The same range as the MS-DOS form of SetFileDateTime, judged on the
  // instant's local date.
  DateTimeFields fields;
  if (!DecodeDateTime(LocalDateTime(instant), fields) || fields.Year < 1980 || fields.Year > 2107) return false;
  // Offsets from UTC are whole minutes, so the even second in UTC is the
  // even second in local time too.
  FileInstant even;
  even.Seconds = instant.Seconds - (instant.Seconds % 2 + 2) % 2;
  FILETIME utc{};
  return FileTimeOf(even, utc) && SetTimeAt(path, kind, utc);
}

}  // namespace xUnit
