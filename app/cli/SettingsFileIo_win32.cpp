// Windows: the settings files by their wide names, so that any Chinese name
// works whatever the system's ANSI code page; a replaced export goes through
// MoveFileExW.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <optional>

#include "cli/SettingsFileIo.h"
#include "WidePath.h"

namespace Adjustor {

// Exports for Windows editors use CR LF line ends and begin with the UTF-8 byte-order mark.
const std::string_view ExportLineEnd = "\r\n";
const std::string_view ExportMark = "\xEF\xBB\xBF";

namespace {

// Closes the handle when it leaves scope, so every early return releases it. A failed CreateFileW
// yields INVALID_HANDLE_VALUE, which is skipped.
struct Handle {
  HANDLE Value;
  ~Handle() {
    if (Value != INVALID_HANDLE_VALUE) CloseHandle(Value);
  }
};

// An empty result means the name has no wide form; callers treat it as missing or as false.
std::optional<std::wstring> Wide(const std::string& path) { return xUnit::WideFromGbk(path); }

// The first call returns the size needed including the terminating null; the second returns the
// length written without it. For example, 12 then 11 gives a string resized to 11. On failure, or
// if the path grew between the calls, the path is returned unchanged.
std::wstring FullWide(const std::wstring& path) {
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return full;
}

// Either separator ends the folder part; "C:\d\s.txt" gives "C:\d".
std::wstring DirectoryOf(const std::wstring& full) {
  const std::size_t slash = full.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : full.substr(0, slash);
}

bool SameIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Access 0 with every share mode lets it open a file that others hold open.
// FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory.
bool Identity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  const Handle file{CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  return file.Value != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file.Value, &info) != 0;
}

}  // namespace

ReadOutcome ReadSettingsBytes(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  if (path == "-") {
    // Binary mode stops the C runtime from turning CR LF into LF, so the bytes arrive as they are
    // in the file.
    _setmode(_fileno(stdin), _O_BINARY);
    char buffer[8192];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
      bytes.append(buffer, got);
      if (bytes.size() > limit) return ReadOutcome::TooLarge;
    }
    return std::ferror(stdin) ? ReadOutcome::Failed : ReadOutcome::Read;
  }
  const auto wide = Wide(path);
  // A name with no wide form is reported as missing.
  if (!wide) return ReadOutcome::Missing;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  // Opening a directory without backup semantics fails as access denied. Checking the attributes
  // first reports Directory instead of NoPermission.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ReadOutcome::Directory;
  const Handle file{CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.Value == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) {
      return ReadOutcome::Missing;
    }
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? ReadOutcome::NoPermission
                                                                            : ReadOutcome::Failed;
  }
  // Pipes, consoles and devices are not disk files, so they give NotAFile.
  if (GetFileType(file.Value) != FILE_TYPE_DISK) return ReadOutcome::NotAFile;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.Value, &size) == 0) return ReadOutcome::Failed;
  // The size is checked before anything is read. The whole file is then read in one ReadFile, and
  // a short read counts as failure.
  if (static_cast<unsigned long long>(size.QuadPart) > limit) return ReadOutcome::TooLarge;
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD got = 0;
  if (!bytes.empty() && (ReadFile(file.Value, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) == 0 ||
                         got != bytes.size())) {
    return ReadOutcome::Failed;
  }
  return ReadOutcome::Read;
}

PathKind KindOf(const std::string& path) {
  const auto wide = Wide(path);
  if (!wide) return PathKind::Missing;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::Missing : PathKind::Other;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::Directory;
  // The handle is opened only to learn its type. If the open fails, the entry still counts as a
  // file.
  const Handle file{CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.Value != INVALID_HANDLE_VALUE && GetFileType(file.Value) != FILE_TYPE_DISK) return PathKind::Other;
  return PathKind::File;
}

bool SameFile(const std::string& a, const std::string& b) {
  const auto first = Wide(a);
  const auto second = Wide(b);
  BY_HANDLE_FILE_INFORMATION one{};
  BY_HANDLE_FILE_INFORMATION two{};
  return first && second && Identity(*first, one) && Identity(*second, two) &&
         one.dwVolumeSerialNumber == two.dwVolumeSerialNumber && one.nFileIndexHigh == two.nFileIndexHigh &&
         one.nFileIndexLow == two.nFileIndexLow;
}

bool NamesEntryBeside(const std::string& path, const std::string& beside, std::string_view name) {
  const auto here = Wide(path);
  const auto there = Wide(beside);
  const auto entry = Wide(std::string(name));
  if (!here || !there || !entry) return false;
  // The last component is taken from the full path, so a name such as "..\x\s.txt" is resolved
  // first.
  const std::wstring full = FullWide(*here);
  const std::size_t slash = full.find_last_of(L"\\/");
  const std::wstring_view own = slash == std::wstring::npos ? std::wstring_view(full) : std::wstring_view(full).substr(slash + 1);
  if (!SameIgnoringAsciiCase(own, *entry)) return false;
  BY_HANDLE_FILE_INFORMATION one{};
  BY_HANDLE_FILE_INFORMATION two{};
  const std::wstring a = DirectoryOf(full);
  const std::wstring b = DirectoryOf(FullWide(*there));
  // When both folders can be opened, they are compared by volume and file index. Otherwise, for
  // example for a folder that does not exist, their full paths are compared ignoring ASCII case.
  if (Identity(a, one) && Identity(b, two)) {
    return one.dwVolumeSerialNumber == two.dwVolumeSerialNumber && one.nFileIndexHigh == two.nFileIndexHigh &&
           one.nFileIndexLow == two.nFileIndexLow;
  }
  return SameIgnoringAsciiCase(a, b);
}

std::string FullPath(const std::string& path) {
  const auto wide = Wide(path);
  if (!wide) return path;
  // The full path falls back to the given path when it has no GBK form.
  return xUnit::GbkFromWide(FullWide(*wide)).value_or(path);
}

bool ReplaceFileWhole(const std::string& path, std::string_view bytes) {
  const auto wide = Wide(path);
  if (!wide) return false;
  const std::wstring full = FullWide(*wide);
  // The temporary file is named after the full path, e.g. "C:\d\s.txt.4120.tmp", so it sits in the
  // same folder.
  const std::wstring temporary = full + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  bool written = false;
  {
    // CREATE_NEW fails if that name already exists, and then nothing needs deleting. Share mode 0
    // keeps others out while writing.
    const Handle file{CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.Value == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    // Empty bytes skip WriteFile. The block closes the handle before MoveFileExW, because a file
    // held open without delete sharing cannot be moved.
    written = (bytes.empty() || (WriteFile(file.Value, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) != 0 &&
                                 put == bytes.size())) &&
              FlushFileBuffers(file.Value) != 0;
  }
  // MOVEFILE_REPLACE_EXISTING overwrites an existing export. MOVEFILE_WRITE_THROUGH returns only
  // once the move has reached the disk.
  if (!written || MoveFileExW(temporary.c_str(), full.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace Adjustor
