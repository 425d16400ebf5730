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

bool StandardOutputIs(const std::string& path) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const auto wide = xUnit::WideFromGbk(path);
  if (output == nullptr || output == INVALID_HANDLE_VALUE || !wide) return false;
  BY_HANDLE_FILE_INFORMATION one{};
  BY_HANDLE_FILE_INFORMATION two{};
  // A console or a pipe has no file information: it is no file.
  if (GetFileInformationByHandle(output, &one) == 0) return false;
  const HANDLE file = CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, &two) != 0;
  CloseHandle(file);
  return known && one.dwVolumeSerialNumber == two.dwVolumeSerialNumber && one.nFileIndexHigh == two.nFileIndexHigh &&
         one.nFileIndexLow == two.nFileIndexLow;
}

}  // namespace Adjustor
