// Files and timestamps on Windows. The file system keeps UTC; date-time values
// are local. FileTimeToLocalFileTime and LocalFileTimeToFileTime both apply
// the offset from UTC in effect when they run, whatever the season of the
// time converted, so a time read and written back within one run lands on the
// same instant, less the two-second cut of the MS-DOS form.
//
// Paths are GBK text, handed to the system as wide characters
// (xUnitWidePath.h); a path that is no valid GBK names nothing.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "xUnit.h"
#include "xUnitTime.h"
#include "xUnitWidePath.h"

namespace xUnit {

const char PathDelimiter = '\\';

namespace {

// A directory search treats '*' and '?' as wildcards and would answer for
// whichever entry matches first. No file name holds them, so such a path
// names nothing.
bool HasWildcard(const std::string& path) { return path.find_first_of("*?") != std::string::npos; }

}  // namespace

std::filesystem::path NativePath(const std::string& path) {
  return std::filesystem::path(WideFromGbk(path).value_or(std::wstring()));
}

bool FileExists(const std::string& path) {
  const auto wide = WideFromGbk(path);
  if (!wide) return false;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

DateTime GetFileDateTime(const std::string& path, FileTimeKind kind) {
  const auto wide = WideFromGbk(path);
  if (!wide || HasWildcard(path)) return 0;
  // Any kind of entry counts: read-only, hidden, system, directory, archive.
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW(wide->c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return 0;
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

  FILETIME local{};
  SYSTEMTIME system{};
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &system)) return 0;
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

bool SetFileDateTime(const std::string& path, FileTimeKind kind, DateTime value) {
  if (kind != Creation && kind != LastWrite && kind != LastAccess) return false;
  // Opening for writing refuses a missing file, a directory, a file with the
  // read-only attribute and one that another program holds without sharing.
  const auto wide = WideFromGbk(path);
  if (!wide) return false;
  const HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;

  bool result = false;
  DateTimeFields fields;
  WORD dosDate = 0;
  WORD dosTime = 0;
  FILETIME local{};
  FILETIME utc{};
  // A device name (CON, NUL, COM1) opens too but has no file information and
  // no times to set. The read-only attribute is tested again on the open file
  // for a file system that lets a privileged caller open it for writing. A
  // value outside 1980..2107 has no MS-DOS form (date 0, which names no day),
  // so nothing is converted or set for it.
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(file, &information) &&
      (information.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
      DecodeDateTime(value, fields) &&
      FieldsToDosDateTime(fields, dosDate, dosTime) && DosDateTimeToFileTime(dosDate, dosTime, &local) &&
      LocalFileTimeToFileTime(&local, &utc)) {
    result = SetFileTime(file, kind == Creation ? &utc : nullptr, kind == LastAccess ? &utc : nullptr,
                         kind == LastWrite ? &utc : nullptr) != FALSE;
  }
  CloseHandle(file);
  return result;
}

}  // namespace xUnit
