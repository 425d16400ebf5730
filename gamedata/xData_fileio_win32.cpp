// Windows side of the file services behind the operations on Main.exe: an
// existing file opened shared for reading and writing by others, positioned
// reads and writes, and the close.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "xData_fileio.h"
#include "xUnitWidePath.h"

namespace xData::FileIo {

namespace {

// Closes the handle on every way out of WithExistingFile, exceptions
// included; Close() reports whether the close itself succeeded.
struct OpenFile {
  HANDLE File = INVALID_HANDLE_VALUE;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  explicit OpenFile(HANDLE file) : File(file) {}
  ~OpenFile() {
    if (File != INVALID_HANDLE_VALUE) CloseHandle(File);
  }
  bool Close() {
    const HANDLE file = File;
    File = INVALID_HANDLE_VALUE;
    return CloseHandle(file) != FALSE;
  }
};

HANDLE AsHandle(Handle file) { return reinterpret_cast<HANDLE>(file); }

// ReadFile and WriteFile take 32-bit counts; the game file's pieces are tiny,
// but a larger request is still carried out in pieces.
constexpr std::size_t MaxPiece = 0x40000000;

bool MoveTo(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  return offset <= static_cast<std::uint64_t>(INT64_MAX) && SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
}

}  // namespace

bool WithExistingFile(const std::string& path, Access access,
                      const std::function<bool(Handle)>& work) {
  // OPEN_EXISTING never creates or truncates. Writing access is refused by the
  // open itself for a file with the read-only attribute, whoever asks, and
  // for a directory; others may keep reading and writing the file meanwhile.
  // The GBK path is handed over as wide characters, whatever the system's
  // ANSI code page; a path that is no valid GBK names no file.
  const auto wide = xUnit::WideFromGbk(path);
  if (!wide) return false;
  const DWORD desired = access == Access::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  OpenFile file(CreateFileW(wide->c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.File == INVALID_HANDLE_VALUE) return false;
  // Device names (CON, NUL, COM1) open too but have no file information: they
  // are not files. The read-only attribute is tested again on the open file,
  // before anything is written, for a file system that lets a privileged
  // caller open such a file for writing all the same.
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file.File, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  if (access == Access::ReadWrite && (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return false;

  const bool worked = work(reinterpret_cast<Handle>(file.File));
  const bool closed = file.Close();
  return worked && closed;
}

bool GetSize(Handle file, std::uint64_t& size) {
  LARGE_INTEGER value{};
  if (!GetFileSizeEx(AsHandle(file), &value) || value.QuadPart < 0) return false;
  size = static_cast<std::uint64_t>(value.QuadPart);
  return true;
}

bool ReadAt(Handle file, std::uint64_t offset, void* buffer, std::size_t count) {
  if (!MoveTo(AsHandle(file), offset)) return false;
  auto* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    DWORD got = 0;
    const DWORD piece = static_cast<DWORD>(std::min(count, MaxPiece));
    // Zero bytes read without an error is the end of the file: too short.
    if (!ReadFile(AsHandle(file), out, piece, &got, nullptr) || got == 0) return false;
    out += got;
    count -= got;
  }
  return true;
}

bool WriteAt(Handle file, std::uint64_t offset, const void* data, std::size_t count) {
  std::uint64_t size = 0;
  if (!GetSize(file, size) || offset > size || count > size - offset) return false;
  if (!MoveTo(AsHandle(file), offset)) return false;
  const auto* in = static_cast<const unsigned char*>(data);
  while (count > 0) {
    DWORD put = 0;
    const DWORD piece = static_cast<DWORD>(std::min(count, MaxPiece));
    if (!WriteFile(AsHandle(file), in, piece, &put, nullptr) || put == 0) return false;
    in += put;
    count -= put;
  }
  return true;
}

}  // namespace xData::FileIo
