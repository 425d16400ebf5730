// Windows: a change's conditions tried without writing, through the wide
// names. Opening for writing changes no byte and no time; the lock is taken
// without waiting and let go at once.
#include <windows.h>

#include "xData.h"
#include "WidePath.h"

namespace xData {

WriteCheck CheckWritable(const std::string& path) {
  // A path that cannot be turned into a wide name counts as one that cannot be opened.
  const auto wide = xUnit::WideFromGbk(path);
  if (!wide) return WriteCheck::CannotOpen;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0) return WriteCheck::CannotOpen;
  const HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Only a sharing violation means another program holds the file; any other open failure is
    // CannotOpen.
    return GetLastError() == ERROR_SHARING_VIOLATION ? WriteCheck::LockedElsewhere : WriteCheck::CannotOpen;
  }
  OVERLAPPED whole{};
  WriteCheck check = WriteCheck::Writable;
  // Locks the whole file, offset 0 and a length of MAXDWORD in both halves, without waiting; any
  // failure counts as another program's lock.
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole) == 0) {
    check = WriteCheck::LockedElsewhere;
  } else {
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  }
  LARGE_INTEGER size{};
  // The size is taken while the handle is open and is what the backup check below compares
  // against.
  GetFileSizeEx(file, &size);
  CloseHandle(file);
  if (check != WriteCheck::Writable) return check;

  const std::wstring backup = *wide + L".bak";
  if (GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES) return check;
  const std::size_t slash = wide->find_last_of(L"\\/");
  // Keeps the trailing separator: "C:\Game\Main.exe" gives "C:\Game\"; a bare name gives ".".
  const std::wstring directory = slash == std::wstring::npos ? std::wstring(L".") : wide->substr(0, slash + 1);
  ULARGE_INTEGER available{};
  // The free space for this caller must hold a full copy of the file, e.g. 825784 bytes for the
  // known release.
  if (GetDiskFreeSpaceExW(directory.c_str(), &available, nullptr, nullptr) == 0 ||
      available.QuadPart < static_cast<ULONGLONG>(size.QuadPart)) {
    return WriteCheck::NoRoomForBackup;
  }
  return check;
}

}  // namespace xData
