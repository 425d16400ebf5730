// Every read and write of Main.exe: the check of the known release, loading
// and saving the 23 patch points, and the one-time correction. Each operation
// opens the existing file, touches only the bytes it names, closes the file
// and answers true or false; no file error and no exception leaves here.
//
// A change (a save or the correction) is made with care, since the file is
// the player's only copy of the game: the open file is checked again before
// anything is written, the first change to a file without a backup copies it
// to "<name>.bak" first, signals that would end the run are held until the
// change is complete, and the bytes reach the disk before the answer is true.
#include <algorithm>
#include <array>
#include <new>

#include "xData.h"
#include "xData_fileio.h"

namespace xData {

FileTimeSet FileTimes{};

namespace {

using FileIo::Access;
using FileIo::Handle;

// The instants behind FileTimes, in UTC: the local values would land an hour
// off if the offset from UTC changed between start-up and a write.
struct CapturedTime {
  bool Known = false;
  xUnit::FileInstant At;
};
std::array<CapturedTime, 3> capturedTimes{};

constexpr std::array<xUnit::FileTimeKind, 3> TimeKinds = {xUnit::Creation, xUnit::LastWrite, xUnit::LastAccess};

// Captures one time of the file at path: its instant, and its local value for
// FileTimes (0 when there is none).
xUnit::DateTime CaptureTime(const std::string& path, std::size_t index) {
  CapturedTime& time = capturedTimes[index];
  time.Known = xUnit::GetFileInstant(path, TimeKinds[index], time.At);
  return time.Known ? xUnit::LocalDateTime(time.At) : 0;
}

// Puts back the timestamps captured by CheckGameFile, so that the game file
// does not look changed. A time that cannot be set (a birth time on POSIX, a
// time outside the MS-DOS range) is left as it is, and does not turn the
// write into a failure.
void RestoreFileTimes(const std::string& path) {
  for (std::size_t index = 0; index < TimeKinds.size(); ++index) {
    if (capturedTimes[index].Known) xUnit::SetFileInstant(path, TimeKinds[index], capturedTimes[index].At);
  }
}

bool IsMarker(const std::array<char, 4>& bytes) {
  return std::equal(bytes.begin(), bytes.end(), Marker.begin(), Marker.end());
}

// The check of the known release on an open file: its size and both markers.
// Both marker groups are read before either is compared.
bool IsKnownRelease(Handle file) {
  std::uint64_t size = 0;
  if (!FileIo::GetSize(file, size) || size != GameFileSize) return false;
  std::array<char, 4> first{};
  std::array<char, 4> second{};
  if (!FileIo::ReadAt(file, MarkerOffsets[0], first.data(), first.size())) return false;
  if (!FileIo::ReadAt(file, MarkerOffsets[1], second.data(), second.size())) return false;
  return IsMarker(first) && IsMarker(second);
}

bool ReadByte(Handle file, std::uint32_t offset, std::uint8_t& value) {
  return FileIo::ReadAt(file, offset, &value, 1);
}

bool WriteByte(Handle file, std::uint32_t offset, std::uint8_t value) {
  return FileIo::WriteAt(file, offset, &value, 1);
}

// Copies the file, as it is before its first change by this program, to
// "<path>.bak", unless anything of that name exists. The backup is a safety
// net, not a condition: when it cannot be made the change goes on.
void BackUpOnce(const std::string& path, Handle file) noexcept {
  try {
    FileIo::CopyToNewFile(file, path + ".bak");
  } catch (const std::bad_alloc&) {
    // Building the backup's name and its temporary name allocates; without
    // the memory for that there is no backup, as on a full disk.
  }
}

// The protocol of every change: the open file must still be the known
// release (it may have been replaced since start-up), the backup comes
// first, and from then until the file is closed and its times are put back
// no signal can end the run halfway. The bytes are flushed to the disk
// before the change counts as done. A failure writes nothing more and puts
// no times back.
template <typename Write>
bool ChangeGameFile(const std::string& path, Write&& write) {
  bool held = false;
  const bool changed = FileIo::WithExistingFile(path, Access::ReadWrite, [&](Handle file) noexcept {
    if (!IsKnownRelease(file)) return false;
    FileIo::HoldTermination();
    held = true;
    BackUpOnce(path, file);
    return write(file) && FileIo::Flush(file);
  });
  if (changed) RestoreFileTimes(path);
  if (held) FileIo::ReleaseTermination();
  return changed;
}

}  // namespace

bool CheckGameFile(const std::string& path) {
  if (!xUnit::FileExists(path)) return false;

  // Captured before the file is opened, and kept even when the file is
  // rejected below.
  FileTimes.Creation = CaptureTime(path, 0);
  FileTimes.LastWrite = CaptureTime(path, 1);
  FileTimes.LastAccess = CaptureTime(path, 2);

  return FileIo::WithExistingFile(path, Access::ReadOnly, [](Handle file) noexcept { return IsKnownRelease(file); });
}

bool LoadTable(const std::string& path, ParameterTable& table) {
  // Straight into the rows: after a failure the rows read so far hold the
  // file's bytes and the rest keep what they had.
  return FileIo::WithExistingFile(path, Access::ReadOnly, [&table](Handle file) noexcept {
    for (PatchPoint& row : table) {
      if (!ReadByte(file, row.Offset, row.Value)) return false;
    }
    return true;
  });
}

bool SaveTable(const std::string& path, const ParameterTable& table) {
  // Every byte is written, also where the file already holds it.
  return ChangeGameFile(path, [&table](Handle file) noexcept {
    for (const PatchPoint& row : table) {
      if (!WriteByte(file, row.Offset, row.Value)) return false;
    }
    return true;
  });
}

bool ApplyCorrection(const std::string& path) {
  return ChangeGameFile(path, [](Handle file) noexcept {
    std::array<std::uint8_t, 3> toggle{};
    if (!FileIo::ReadAt(file, CorrectionToggleOffset, toggle.data(), toggle.size())) return false;
    // Only the first byte decides: state A becomes B, anything else A.
    const auto& next = toggle[0] == CorrectionStateA[0] ? CorrectionStateB : CorrectionStateA;
    if (!FileIo::WriteAt(file, CorrectionToggleOffset, next.data(), next.size())) return false;
    for (const PatchPoint& row : CorrectionBytes) {
      if (!WriteByte(file, row.Offset, row.Value)) return false;
    }
    return true;
  });
}

// The correction's bytes on their own, for showing its state and for putting
// back the state of a copy of the file.
bool ReadCorrectionToggle(const std::string& path, std::array<std::uint8_t, 3>& toggle) {
  return FileIo::WithExistingFile(path, Access::ReadOnly, [&toggle](Handle file) noexcept {
    return FileIo::ReadAt(file, CorrectionToggleOffset, toggle.data(), toggle.size());
  });
}

bool ReadCorrectionState(const std::string& path, CorrectionState& state) {
  return FileIo::WithExistingFile(path, Access::ReadOnly, [&state](Handle file) noexcept {
    if (!FileIo::ReadAt(file, CorrectionToggleOffset, state.data(), 3)) return false;
    for (std::size_t step = 0; step < CorrectionBytes.size(); ++step) {
      if (!ReadByte(file, CorrectionBytes[step].Offset, state[3 + step])) return false;
    }
    return true;
  });
}

bool WriteCorrectionState(const std::string& path, const CorrectionState& state) {
  return ChangeGameFile(path, [&state](Handle file) noexcept {
    if (!FileIo::WriteAt(file, CorrectionToggleOffset, state.data(), 3)) return false;
    for (std::size_t step = 0; step < CorrectionBytes.size(); ++step) {
      if (!WriteByte(file, CorrectionBytes[step].Offset, state[3 + step])) return false;
    }
    return true;
  });
}

}  // namespace xData
