// Every read and write of Main.exe: the check of the known release, loading
// and saving the 23 patch points, and the one-time correction. Each operation
// opens the existing file, touches only the bytes it names, closes the file
// and answers true or false; no file error and no exception leaves here.
#include <algorithm>
#include <array>

#include "xData.h"
#include "xData_fileio.h"

namespace xData {

FileTimeSet FileTimes{};

namespace {

using FileIo::Access;
using FileIo::Handle;

bool IsMarker(const std::array<char, 4>& bytes) {
  return std::equal(bytes.begin(), bytes.end(), Marker.begin(), Marker.end());
}

bool ReadByte(Handle file, std::uint32_t offset, std::uint8_t& value) {
  return FileIo::ReadAt(file, offset, &value, 1);
}

bool WriteByte(Handle file, std::uint32_t offset, std::uint8_t value) {
  return FileIo::WriteAt(file, offset, &value, 1);
}

void RestoreFileTime(const std::string& path, xUnit::FileTimeKind kind, xUnit::DateTime value) {
  try {
    xUnit::SetFileDateTime(path, kind, value);
  } catch (...) {
    // The bytes are written by now; a time that cannot be put back does not
    // turn the write into a failure.
  }
}

// Puts back the timestamps captured by CheckGameFile, so that the game file
// does not look changed. A time that cannot be set is left as it is.
void RestoreFileTimes(const std::string& path) {
  RestoreFileTime(path, xUnit::Creation, FileTimes.Creation);
  RestoreFileTime(path, xUnit::LastWrite, FileTimes.LastWrite);
  RestoreFileTime(path, xUnit::LastAccess, FileTimes.LastAccess);
}

}  // namespace

bool CheckGameFile(const std::string& path) {
  try {
    if (!xUnit::FileExists(path)) return false;

    // Captured before the file is opened, and kept even when the file is
    // rejected below.
    FileTimes.Creation = xUnit::GetFileDateTime(path, xUnit::Creation);
    FileTimes.LastWrite = xUnit::GetFileDateTime(path, xUnit::LastWrite);
    FileTimes.LastAccess = xUnit::GetFileDateTime(path, xUnit::LastAccess);

    return FileIo::WithExistingFile(path, Access::ReadOnly, [](Handle file) {
      std::uint64_t size = 0;
      if (!FileIo::GetSize(file, size) || size != GameFileSize) return false;
      std::array<char, 4> first{};
      std::array<char, 4> second{};
      if (!FileIo::ReadAt(file, MarkerOffsets[0], first.data(), first.size())) return false;
      if (!FileIo::ReadAt(file, MarkerOffsets[1], second.data(), second.size())) return false;
      return IsMarker(first) && IsMarker(second);
    });
  } catch (...) {
    return false;
  }
}

bool LoadTable(const std::string& path, ParameterTable& table) {
  try {
    // Straight into the rows: after a failure the rows read so far hold the
    // file's bytes and the rest keep what they had.
    return FileIo::WithExistingFile(path, Access::ReadOnly, [&table](Handle file) {
      for (PatchPoint& row : table) {
        if (!ReadByte(file, row.Offset, row.Value)) return false;
      }
      return true;
    });
  } catch (...) {
    return false;
  }
}

bool SaveTable(const std::string& path, const ParameterTable& table) {
  try {
    // Every byte is written, also where the file already holds it. The
    // writing stops at the first failure and nothing is rolled back.
    const bool saved = FileIo::WithExistingFile(path, Access::ReadWrite, [&table](Handle file) {
      for (const PatchPoint& row : table) {
        if (!WriteByte(file, row.Offset, row.Value)) return false;
      }
      return true;
    });
    if (saved) RestoreFileTimes(path);
    return saved;
  } catch (...) {
    return false;
  }
}

bool ApplyCorrection(const std::string& path) {
  try {
    const bool applied = FileIo::WithExistingFile(path, Access::ReadWrite, [](Handle file) {
      std::array<std::uint8_t, 3> toggle{};
      if (!FileIo::ReadAt(file, CorrectionToggleOffset, toggle.data(), toggle.size())) {
        return false;
      }
      // Only the first byte decides: state A becomes B, anything else A.
      const auto& next = toggle[0] == CorrectionStateA[0] ? CorrectionStateB : CorrectionStateA;
      if (!FileIo::WriteAt(file, CorrectionToggleOffset, next.data(), next.size())) return false;
      for (const PatchPoint& row : CorrectionBytes) {
        if (!WriteByte(file, row.Offset, row.Value)) return false;
      }
      return true;
    });
    if (applied) RestoreFileTimes(path);
    return applied;
  } catch (...) {
    return false;
  }
}

}  // namespace xData
