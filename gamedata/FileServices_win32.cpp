// Windows side of the file services behind the operations on Main.exe: an
// existing file opened shared for reading and writing by others, positioned
// reads and writes, flushing, the close, the backup copy, and the console
// events held during a change.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FileServices.h"
#include "FileFaults.h"
#include "WidePath.h"

namespace xData::FileIo {

namespace {

HANDLE AsHandle(Handle file) { return reinterpret_cast<HANDLE>(file); }

// ReadFile and WriteFile take 32-bit counts; the game file's pieces are tiny,
// but a larger request is still carried out in pieces.
constexpr std::size_t MaxPiece = 0x40000000;

// A given time converted, or the source's own when none is given or it has
// no file time.
const FILETIME* Chosen(const xUnit::FileInstant* given, FILETIME& converted, const FILETIME& own) {
  return given != nullptr && xUnit::FileTimeOf(*given, converted) ? &converted : &own;
}

// Opens the fixed temporary name of a copy as a new file. A file that a
// killed run left there is deleted first; a link (any reparse point) or a
// directory there is not the program's, and there is no copy. CREATE_NEW
// never opens what exists, a link that appears meanwhile included.
HANDLE CreateTemporary(const std::wstring& temporary) {
  const DWORD attributes = GetFileAttributesW(temporary.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        !DeleteFileW(temporary.c_str())) {
      return INVALID_HANDLE_VALUE;
    }
  }
  // No sharing while the copy is written.
  return CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool MoveTo(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  return offset <= static_cast<std::uint64_t>(INT64_MAX) && SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
}

}  // namespace

bool OpenExisting(const std::string& path, Access access, Handle& file) {
  // OPEN_EXISTING never creates or truncates. Writing access is refused by the
  // open itself for a file with the read-only attribute, whoever asks, and
  // for a directory; others may keep reading and writing the file meanwhile.
  // The GBK path is handed over as wide characters, whatever the system's
  // ANSI code page; a path that is no valid GBK names no file. Sharing delete
  // too: the handle the run keeps from its check to its end never stops
  // another program from renaming or removing the file.
  if (Faults::Cut()) return false;
  const auto wide = xUnit::WideFromGbk(path);
  if (!wide) return false;
  const DWORD desired = access == Access::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const HANDLE opened = CreateFileW(wide->c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return false;
  // Device names (CON, NUL, COM1) open too but have no file information: they
  // are not files. The read-only attribute is tested again on the open file,
  // before anything is written, for a file system that lets a privileged
  // caller open such a file for writing all the same.
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(opened, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      (access == Access::ReadWrite && (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)) {
    CloseHandle(opened);
    return false;
  }
  file = reinterpret_cast<Handle>(opened);
  return true;
}

bool Close(Handle file) {
  // A lock taken on the file ends here, at once: the system would release
  // it on the close only some time later. Without one this does nothing.
  OVERLAPPED whole{};
  UnlockFileEx(AsHandle(file), 0, MAXDWORD, MAXDWORD, &whole);
  return CloseHandle(AsHandle(file)) != FALSE;
}

bool GetSize(Handle file, std::uint64_t& size) {
  LARGE_INTEGER value{};
  if (!GetFileSizeEx(AsHandle(file), &value) || value.QuadPart < 0) return false;
  size = static_cast<std::uint64_t>(value.QuadPart);
  return true;
}

bool ReadAt(Handle file, std::uint64_t offset, void* buffer, std::size_t count) {
  if (Faults::Cut() || !MoveTo(AsHandle(file), offset)) return false;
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
  if (!GetSize(file, size) || offset > size || count > size - offset || Faults::StopsWrite()) return false;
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

bool GetIdentity(Handle file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (Faults::Cut() || !GetFileInformationByHandle(AsHandle(file), &information)) return false;
  identity = FileIdentity{};
  identity.Volume = information.dwVolumeSerialNumber;
  identity.Index = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  // The 64-bit index can repeat on a file system with 128-bit ids (ReFS);
  // the whole id and the 64-bit volume serial number are asked for where the
  // system has them (Windows 8 and later), with the layout and class number
  // of its FILE_ID_INFO.
  struct {
    ULONGLONG VolumeSerialNumber;
    BYTE FileId[16];
  } id{};
  constexpr int FileIdInfoClass = 18;
  if (GetFileInformationByHandleEx(AsHandle(file), static_cast<FILE_INFO_BY_HANDLE_CLASS>(FileIdInfoClass), &id,
                                   sizeof id)) {
    identity.Volume = id.VolumeSerialNumber;
    identity.Index = 0;
    identity.IndexHigh = 0;
    for (int i = 7; i >= 0; --i) identity.Index = (identity.Index << 8) | id.FileId[i];
    for (int i = 15; i >= 8; --i) identity.IndexHigh = (identity.IndexHigh << 8) | id.FileId[i];
  }
  if (Faults::SameIndex() != 0) {
    identity.Index = Faults::SameIndex();
    identity.IndexHigh = 0;
  }
  return true;
}

bool GetIdentityAt(const std::string& path, FileIdentity& identity) {
  const auto wide = xUnit::WideFromGbk(path);
  if (!wide) return false;
  // No access to the bytes is asked for: only the file's information.
  const HANDLE opened = CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return false;
  const bool known = GetIdentity(reinterpret_cast<Handle>(opened), identity);
  CloseHandle(opened);
  return known;
}

LockResult LockExclusive(Handle file, int& error) {
  // Polled rather than waited for, so that the wait has an end. The tick
  // count's unsigned difference stays right across its wrap-around.
  const DWORD start = GetTickCount();
  for (;;) {
    OVERLAPPED whole{};
    if (LockFileEx(AsHandle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   &whole)) {
      return LockResult::Locked;
    }
    const DWORD last = GetLastError();
    error = static_cast<int>(last);
    if (last == ERROR_NOT_SUPPORTED || last == ERROR_INVALID_FUNCTION) return LockResult::Unsupported;
    if (last != ERROR_LOCK_VIOLATION) return LockResult::Failed;
    if (GetTickCount() - start >= 1000) return LockResult::Held;
    Sleep(10);
  }
}

std::string ErrorText(int error) { return "Windows error " + std::to_string(error); }

// Windows sets no limit on the size of the files a process writes.
bool WithinSizeLimit(std::uint64_t) { return true; }

// Whether a directory takes a new file is known only by trying.
bool MayCreateBeside(const std::string&) { return true; }

bool NameTaken(const std::string& path) {
  const auto wide = xUnit::WideFromGbk(path);
  if (!wide || GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD last = GetLastError();
  return last != ERROR_FILE_NOT_FOUND && last != ERROR_PATH_NOT_FOUND;
}

bool Flush(Handle file) {
  return !Faults::Cut() && (Faults::SkipsDiskWait() || FlushFileBuffers(AsHandle(file)) != FALSE);
}

bool SetTime(Handle file, xUnit::FileTimeKind kind, const xUnit::FileInstant& instant) {
  FILETIME time{};
  if (Faults::Cut() || !xUnit::FileTimeOf(instant, time)) return false;
  switch (kind) {
    case xUnit::Creation:
      return SetFileTime(AsHandle(file), &time, nullptr, nullptr) != FALSE;
    case xUnit::LastAccess:
      return SetFileTime(AsHandle(file), nullptr, &time, nullptr) != FALSE;
    case xUnit::LastWrite:
      return SetFileTime(AsHandle(file), nullptr, nullptr, &time) != FALSE;
  }
  return false;
}

bool CopyToNewFile(Handle source, const std::string& target, const CopyTimes& kept) {
  // Anything at the target, a link or a directory too, is an existing backup
  // and stays as it is.
  const auto wideTarget = xUnit::WideFromGbk(target);
  if (Faults::Cut() || !wideTarget || GetFileAttributesW(wideTarget->c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  std::uint64_t size = 0;
  FILETIME created{};
  FILETIME accessed{};
  FILETIME written{};
  // Times that are not given are the file's before this change, taken
  // before the copy reads the file, which may move its access time.
  if (!GetSize(source, size) || !GetFileTime(AsHandle(source), &created, &accessed, &written)) return false;
  FILETIME givenCreated{};
  FILETIME givenAccessed{};
  FILETIME givenWritten{};
  const FILETIME* copyCreated = Chosen(kept.Creation, givenCreated, created);
  const FILETIME* copyAccessed = Chosen(kept.LastAccess, givenAccessed, accessed);
  const FILETIME* copyWritten = Chosen(kept.LastWrite, givenWritten, written);

  const std::wstring temporary = *wideTarget + L".tmp";
  const HANDLE copy = CreateTemporary(temporary);
  if (copy == INVALID_HANDLE_VALUE) return false;
  bool copied = true;
  std::vector<unsigned char> buffer(64 * 1024);
  for (std::uint64_t offset = 0; copied && offset < size;) {
    const DWORD piece = static_cast<DWORD>(std::min<std::uint64_t>(size - offset, buffer.size()));
    DWORD put = 0;
    copied = ReadAt(source, offset, buffer.data(), piece) && WriteFile(copy, buffer.data(), piece, &put, nullptr) &&
             put == piece;
    offset += piece;
  }
  copied = copied && SetFileTime(copy, copyCreated, copyAccessed, copyWritten) && FlushFileBuffers(copy);
  copied = CloseHandle(copy) && copied;
  // Without MOVEFILE_REPLACE_EXISTING the move fails when anything holds the
  // name by now.
  copied = copied && MoveFileExW(temporary.c_str(), wideTarget->c_str(), MOVEFILE_WRITE_THROUGH);
  if (!copied) DeleteFileW(temporary.c_str());
  return copied;
}

namespace {

// Set while nothing is held; a console event that comes during a change
// waits for it in the handler below.
HANDLE released = nullptr;
volatile LONG holding = 0;

// Ctrl+C, Ctrl+Break and closing the console arrive on a thread of their
// own. While a change is in progress the event waits until it is complete,
// then goes on to the next handler, in the end the system's, which ends the
// run as it would have. A close waits only as long as the system lets it.
BOOL WINAPI HoldConsoleEvent(DWORD) {
  if (InterlockedCompareExchange(&holding, 0, 0) != 0) WaitForSingleObject(released, INFINITE);
  return FALSE;
}

}  // namespace

void HoldTermination() {
  if (released == nullptr) released = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  if (released == nullptr) return;
  // Registered again for every change so that it is the first handler asked,
  // ahead of any that were registered since. No event is waiting in it now:
  // it waits only while holding is set.
  SetConsoleCtrlHandler(HoldConsoleEvent, FALSE);
  SetConsoleCtrlHandler(HoldConsoleEvent, TRUE);
  ResetEvent(released);
  InterlockedExchange(&holding, 1);
}

// A console event goes on to the console's own handler, which gives the
// console back; beforeEnd is not needed here.
void ReleaseTermination(void (*)()) {
  if (released == nullptr) return;
  InterlockedExchange(&holding, 0);
  SetEvent(released);
}

}  // namespace xData::FileIo
