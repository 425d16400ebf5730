// Windows: an export writes to the name it is given, as it always has; the
// file behind a name and behind standard output is told by its volume and
// file index.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "cli/ExportTarget.h"
#include "WidePath.h"

namespace Adjustor {

ExportTarget ExportTargetOf(const std::string& path) { return {path, false}; }

bool UserMayReplace(const std::string& path) {
  const auto wide = xUnit::WideFromGbk(path);
  if (!wide) return true;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

namespace {

// A file's volume serial number and id. The whole 128-bit id where the
// system has it (Windows 8 and later, FILE_ID_INFO with its class number and
// layout), which needs no access to the file: standard output opened only for
// writing may refuse the older question. Else the 64-bit index.
struct FileKey {
  ULONGLONG Volume = 0;
  ULONGLONG Low = 0;
  ULONGLONG High = 0;
};

bool KeyOf(HANDLE file, FileKey& key) {
  struct {
    ULONGLONG VolumeSerialNumber;
    BYTE FileId[16];
  } id{};
  constexpr int FileIdInfoClass = 18;
  if (GetFileInformationByHandleEx(file, static_cast<FILE_INFO_BY_HANDLE_CLASS>(FileIdInfoClass), &id, sizeof id)) {
    key.Volume = id.VolumeSerialNumber;
    for (int i = 7; i >= 0; --i) key.Low = (key.Low << 8) | id.FileId[i];
    for (int i = 15; i >= 8; --i) key.High = (key.High << 8) | id.FileId[i];
    return true;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(file, &information) == 0) return false;
  key.Volume = information.dwVolumeSerialNumber;
  key.Low = (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

}  // namespace

bool StandardOutputIs(const std::string& path) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const auto wide = xUnit::WideFromGbk(path);
  if (output == nullptr || output == INVALID_HANDLE_VALUE || !wide) return false;
  // A console or a pipe is no file.
  if (GetFileType(output) != FILE_TYPE_DISK) return false;
  FileKey one;
  FileKey two;
  if (!KeyOf(output, one)) return false;
  const HANDLE file = CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = KeyOf(file, two);
  CloseHandle(file);
  // Wine hands a POSIX shell's redirection to the program with volume 0 (it
  // has no serial number for it): the id alone decides then, refusing rather
  // than writing into the game.
  const bool sameVolume = one.Volume == two.Volume || one.Volume == 0 || two.Volume == 0;
  return known && sameVolume && one.Low == two.Low && one.High == two.High;
}

}  // namespace Adjustor
