// Every read and write of Main.exe: the check of the known release, loading
// and saving the 23 patch points, and the one-time correction. Each operation
// opens the existing file, touches only the bytes it names, closes the file
// and answers true or false; no file error and no exception leaves here.
//
// A change (a save or the correction) is made with care, since the file is
// the player's only copy of the game and other programs (a second copy of
// this one among them) may use it meanwhile. With the file open for writing
// and locked against other writers, it must still be the very file checked
// at start-up, still the known release, and still hold the bytes this run
// last knew; otherwise nothing is written. The first change to a file
// without a backup copies it to "<name>.bak" first, every signal that could
// end the run is held until the change is complete, each run of adjacent
// bytes goes out in one write (the byte that tells a setting's state after
// the others of that setting), the start-up times are put back on the open
// file, and everything reaches the disk and the path is seen to name the
// written file still before the answer is true.
#include <algorithm>
#include <array>
#include <new>
#include <span>

#include "xData.h"
#include "FileServices.h"
#include "DateTime.h"

namespace xData {

FileTimeSet FileTimes{};

namespace {

using FileIo::Access;
using FileIo::Handle;

// A time of the file as captured at start-up: the instant behind the value
// in FileTimes, in UTC (the local value would land an hour off if the offset
// from UTC changed between start-up and a write).
struct CapturedTime {
  bool Known = false;
  xUnit::FileInstant At;
};

// The record of the one file this run changes: what the check at start-up
// found (its identity, its times, the correction's toggle), the 23 bytes the
// load read, and, after each successful change, what that change wrote.
// Every change takes it: the file must still be this one and still hold
// these bytes. A byte group this run does not know (nothing loaded yet, or
// its last write failed halfway) is not compared. Reading another copy of
// the game (its backup) makes a record of its own and leaves this one alone.
struct CheckedGameFile {
  bool HasIdentity = false;
  FileIo::FileIdentity Identity;
  std::array<CapturedTime, 3> Times{};
  bool HasTable = false;
  ParameterTable Table{};
  // The correction's bytes known so far, from the first: its toggle from
  // the check at start-up (whose state is what a second correction would
  // undo), all thirteen once this run's own correction wrote them. The ten
  // fixed bytes are not read at start-up: every correction writes the same
  // values there.
  std::size_t CorrectionKnown = 0;
  std::array<PatchPoint, 13> Correction{};
};
CheckedGameFile gameFile;

constexpr std::array<xUnit::FileTimeKind, 3> TimeKinds = {xUnit::Creation, xUnit::LastWrite, xUnit::LastAccess};

// Captures one time of the file at path: its instant, and its local value for
// FileTimes (0 when there is none).
xUnit::DateTime CaptureTime(const std::string& path, std::size_t index, CapturedTime& time) {
  time.Known = xUnit::GetFileInstant(path, TimeKinds[index], time.At);
  return time.Known ? xUnit::LocalDateTime(time.At) : 0;
}

// The instant a captured time is put back as: cut to the even second at or
// before it, the precision of the game's own platform. False for a time whose
// local date lies outside 1980..2107, which that platform cannot hold.
bool RestorableInstant(const xUnit::FileInstant& captured, xUnit::FileInstant& even) {
  xUnit::DateTimeFields fields;
  if (!xUnit::DecodeDateTime(xUnit::LocalDateTime(captured), fields) || fields.Year < 1980 || fields.Year > 2107) {
    return false;
  }
  // Offsets from UTC are whole minutes in every zone of today, so the even
  // second in UTC is the even second in local time too.
  even.Seconds = captured.Seconds - (captured.Seconds % 2 + 2) % 2;
  even.Nanoseconds = 0;
  return true;
}

// Puts back the timestamps captured by CheckGameFile on the still open file,
// so that it does not look changed; by path, a file renamed into place
// meanwhile would get them. A time that cannot be set (a birth time on POSIX,
// a time outside the MS-DOS range, a file the user may write but does not
// own) is left as it is, and does not turn the write into a failure.
void RestoreFileTimes(const CheckedGameFile& record, Handle file) {
  for (std::size_t index = 0; index < TimeKinds.size(); ++index) {
    xUnit::FileInstant even;
    if (record.Times[index].Known && RestorableInstant(record.Times[index].At, even)) {
      FileIo::SetTime(file, TimeKinds[index], even);
    }
  }
}

WriteReport lastReport{};
// The first change that found no locks on the file system said so.
bool unlockedSaid = false;
void (*beforeHeldSignalEnds)() = nullptr;

// The correction's thirteen bytes with the given toggle: the toggle's three,
// then the ten fixed ones, as CorrectionState holds them.
std::array<PatchPoint, 13> CorrectionPoints(const std::array<std::uint8_t, 3>& toggle) {
  std::array<PatchPoint, 13> points{};
  for (std::size_t i = 0; i < toggle.size(); ++i) {
    points[i] = {static_cast<std::uint32_t>(CorrectionToggleOffset + i), toggle[i]};
  }
  std::copy(CorrectionBytes.begin(), CorrectionBytes.end(), points.begin() + toggle.size());
  return points;
}

// The correction's thirteen bytes as state holds them.
std::array<PatchPoint, 13> PointsOf(const CorrectionState& state) {
  std::array<PatchPoint, 13> points = CorrectionPoints({state[0], state[1], state[2]});
  for (std::size_t step = 0; step < CorrectionBytes.size(); ++step) points[3 + step].Value = state[3 + step];
  return points;
}

// The correction's bytes in the order they are written: the ten fixed ones,
// then the toggle, which tells whether the correction is in force. A cut
// before the toggle leaves it reading as before (the ten bytes are the same
// after every correction).
std::array<PatchPoint, 13> CorrectionWriteOrder(const std::array<PatchPoint, 13>& points) {
  std::array<PatchPoint, 13> ordered{};
  std::rotate_copy(points.begin(), points.begin() + 3, points.end(), ordered.begin());
  return ordered;
}

// The order the 23 values are written in: the positions in order, but the
// byte that the menus read a setting's state from after the other bytes of
// that setting that go out in a write of their own. Position 6 tells the
// switch whose other bytes are 7 and 8; position 16 the age whose negation
// is 17. Bytes of one setting at adjacent offsets go out in one write.
constexpr std::array<int, PatchPointCount> SaveOrder = {
    RulerMayBeStrategist, RewardsKeepCommand,   CapturedNotExecuted,  FormationChance,        GeneralPostRepeats,
    SecludedShownByte2,   SecludedShownByte3,   SecludedShownByte1,   RulerSurrendersByte1,   RulerSurrendersByte2,
    RulerSurrendersByte3, VardocWarPower,       VardocReceiver,       MisrelWarPower,         MisrelReceiverDistance,
    OskettAgeNegated,     OskettAge,            OskettYearsPerPoint,  OskettReceiverLow,      OskettReceiverHigh,
    SpecialKillLow,       SpecialKillHigh,      SpecialKillBelowToo,
};

std::array<PatchPoint, PatchPointCount> InSaveOrder(const ParameterTable& table) {
  std::array<PatchPoint, PatchPointCount> ordered{};
  for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i] = At(table, SaveOrder[i]);
  return ordered;
}

// One past the highest offset of points: the size the file must be allowed
// to reach for them to be written.
template <typename Points>
std::uint64_t EndOf(const Points& points) {
  std::uint64_t end = 0;
  for (const PatchPoint& point : points) end = std::max<std::uint64_t>(end, point.Offset + 1ULL);
  return end;
}

// The number of points from first on whose offsets follow one another, at
// most Limit: one run, for one read or write.
constexpr std::size_t RunLimit = 32;
template <typename Points>
std::size_t RunLength(const Points& points, std::size_t first) {
  std::size_t length = 1;
  while (first + length < points.size() && length < RunLimit &&
         points[first + length].Offset == points[first + length - 1].Offset + 1) {
    ++length;
  }
  return length;
}

// Walks points one run of adjacent offsets at a time: visit(first, length,
// bytes) gets each run's position in points, its length and room for its
// bytes; the walk stops at the first run visit answers false for.
template <typename Points, typename Visit>
bool ForEachRun(const Points& points, Visit&& visit) {
  for (std::size_t first = 0; first < points.size();) {
    const std::size_t length = RunLength(points, first);
    std::array<std::uint8_t, RunLimit> bytes{};
    if (!visit(first, length, bytes)) return false;
    first += length;
  }
  return true;
}

// Writes each point's value, one positional write per run of adjacent
// offsets, so that a stop between two writes never leaves a run half old and
// half new.
template <typename Points>
bool WriteRuns(Handle file, const Points& points) {
  return ForEachRun(points, [&](std::size_t first, std::size_t length, std::array<std::uint8_t, RunLimit>& bytes) {
    for (std::size_t i = 0; i < length; ++i) bytes[i] = points[first + i].Value;
    return FileIo::WriteAt(file, points[first].Offset, bytes.data(), length);
  });
}

// True when the file holds each point's value, read one run at a time.
template <typename Points>
bool HoldsValues(Handle file, const Points& points) {
  return ForEachRun(points, [&](std::size_t first, std::size_t length, std::array<std::uint8_t, RunLimit>& bytes) {
    if (!FileIo::ReadAt(file, points[first].Offset, bytes.data(), length)) return false;
    for (std::size_t i = 0; i < length; ++i) {
      if (bytes[i] != points[first + i].Value) return false;
    }
    return true;
  });
}

// True when the open file is the one the record's check passed (any file
// when no check has passed).
bool IsCheckedFile(const CheckedGameFile& record, Handle file) {
  if (!record.HasIdentity) return true;
  FileIo::FileIdentity identity;
  return FileIo::GetIdentity(file, identity) && identity == record.Identity;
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

// True when a file of the known release is at path.
bool IsKnownReleaseAt(const std::string& path) {
  return FileIo::WithExistingFile(path, Access::ReadOnly, [](Handle file) noexcept { return IsKnownRelease(file); });
}

// Copies the file, as it is before its first change by this program, to
// "<path>.bak", unless anything of that name exists. The backup is a safety
// net, not a condition: when it cannot be made the change goes on. True when
// a usable backup (the known release) is at that name afterwards.
bool BackUpOnce(const CheckedGameFile& record, const std::string& path, Handle file) noexcept {
  // The backup gets the times captured at start-up, before this run's own
  // reads could move the access time.
  FileIo::CopyTimes times;
  if (record.Times[0].Known) times.Creation = &record.Times[0].At;
  if (record.Times[1].Known) times.LastWrite = &record.Times[1].At;
  if (record.Times[2].Known) times.LastAccess = &record.Times[2].At;
  try {
    const std::string backup = path + ".bak";
    return FileIo::CopyToNewFile(file, backup, times) || IsKnownReleaseAt(backup);
  } catch (const std::bad_alloc&) {
    // Building the backup's name and its temporary name allocates; without
    // the memory for that there is no backup, as on a full disk.
    return false;
  }
}

// Why a change that writes up to end cannot be made under the file-size limit.
std::string SizeLimitReason(std::uint64_t end) {
  return "file-size limit: offset " + std::to_string(end - 1) + " cannot be written";
}

// The protocol of every change of the file the record describes. The file is
// locked against other writers (where the file system has locks), then it
// must still be the file the record's check passed, still the known release,
// unchanged must be true (it still holds what the record knows), and the file-size limit must let every
// byte up to end be written; if any of that fails, nothing is written. From
// the backup until the times are back on the file and it is closed, no
// signal can end the run. Times go back only after a complete write, one
// flush takes the bytes and the times to the disk, and the path must still
// name the file written before the change counts as done.
//
// began tells whether writing began: after a failure past that point the
// file may hold some of the new bytes.
template <typename Unchanged, typename Write>
bool ChangeGameFile(const CheckedGameFile& record, const std::string& path, std::uint64_t end, bool& began,
                    Unchanged&& unchanged, Write&& write) {
  bool held = false;
  bool elsewhere = false;
  bool unlocked = false;
  bool backedUp = false;
  int lockError = 0;
  bool lockFailed = false;
  bool beyondLimit = false;
  FileIo::FileIdentity written;
  bool changed = FileIo::WithExistingFile(path, Access::ReadWrite, [&](Handle file) noexcept {
    switch (FileIo::LockExclusive(file, lockError)) {
      case FileIo::LockResult::Locked:
        break;
      case FileIo::LockResult::Unsupported:
        unlocked = true;
        break;
      case FileIo::LockResult::Held:
        elsewhere = true;
        return false;
      case FileIo::LockResult::Failed:
        lockFailed = true;
        return false;
    }
    if (!IsCheckedFile(record, file) || !IsKnownRelease(file) || !unchanged(file)) {
      elsewhere = true;
      return false;
    }
    if (!FileIo::WithinSizeLimit(end)) {
      beyondLimit = true;
      return false;
    }
    FileIo::HoldTermination();
    held = true;
    backedUp = BackUpOnce(record, path, file);
    if (!write(file)) return false;
    RestoreFileTimes(record, file);
    return FileIo::Flush(file) && FileIo::GetIdentity(file, written);
  });
  // A file renamed over the path, or the path removed, while the bytes went
  // out: they are in a file the game no longer runs.
  FileIo::FileIdentity named;
  if (changed && !(FileIo::GetIdentityAt(path, named) && named == written)) {
    changed = false;
    elsewhere = true;
  }
  if (held) FileIo::ReleaseTermination(beforeHeldSignalEnds);
  began = held;
  lastReport = WriteReport{};
  lastReport.Outcome = changed     ? WriteOutcome::Written
                       : elsewhere ? WriteOutcome::ChangedElsewhere
                                   : WriteOutcome::Failed;
  lastReport.NoBackup = held && !backedUp;
  if (unlocked && !unlockedSaid) {
    lastReport.Unlocked = true;
    unlockedSaid = true;
  }
  if (lockFailed) lastReport.Why = "cannot lock Main.exe: " + FileIo::ErrorText(lockError);
  if (beyondLimit) lastReport.Why = SizeLimitReason(end);
  return changed;
}

// A change of the correction's bytes under the protocol above (after the 23
// values of table when one is given): compared with what the record knows of
// them, then choose(file, points) picks the thirteen bytes to write. What
// was written is what the record knows from then on.
template <typename Choose>
bool ChangeCorrection(CheckedGameFile& record, const std::string& path, const ParameterTable* table, Choose&& choose) {
  std::array<PatchPoint, 13> points{};
  bool began = false;
  const auto tableOrder = table != nullptr ? InSaveOrder(*table) : std::array<PatchPoint, PatchPointCount>{};
  const std::span<const PatchPoint> tablePoints(tableOrder.data(), table != nullptr ? tableOrder.size() : 0);
  const bool changed = ChangeGameFile(
      record, path, std::max(EndOf(tablePoints), EndOf(CorrectionPoints({}))), began,
      [&tablePoints, &record](Handle file) noexcept {
        return (tablePoints.empty() || !record.HasTable || HoldsValues(file, record.Table)) &&
               HoldsValues(file, std::span<const PatchPoint>(record.Correction.data(), record.CorrectionKnown));
      },
      [&](Handle file) noexcept {
        return choose(file, points) && WriteRuns(file, tablePoints) && WriteRuns(file, CorrectionWriteOrder(points));
      });
  if (changed) {
    record.Correction = points;
    record.CorrectionKnown = points.size();
    if (table != nullptr) {
      record.Table = *table;
      record.HasTable = true;
    }
  } else if (began) {
    // A write that failed halfway: the file holds old and new bytes.
    record.CorrectionKnown = 0;
    if (table != nullptr) record.HasTable = false;
  }
  return changed;
}

// Reads the correction's thirteen bytes from the open file, as CorrectionState
// holds them.
bool ReadCorrectionBytes(Handle file, CorrectionState& state) noexcept {
  if (!FileIo::ReadAt(file, CorrectionToggleOffset, state.data(), 3)) return false;
  for (std::size_t step = 0; step < CorrectionBytes.size(); ++step) {
    if (!ReadByte(file, CorrectionBytes[step].Offset, state[3 + step])) return false;
  }
  return true;
}

// Reads the byte at each row's offset into the row's value, in order.
bool ReadTableBytes(Handle file, ParameterTable& table) noexcept {
  for (PatchPoint& row : table) {
    if (!ReadByte(file, row.Offset, row.Value)) return false;
  }
  return true;
}

}  // namespace

bool CheckGameFile(const std::string& path) {
  gameFile = CheckedGameFile{};
  if (!xUnit::FileExists(path)) return false;

  // Captured before the file is opened, and kept even when the file is
  // rejected below.
  FileTimes.Creation = CaptureTime(path, 0, gameFile.Times[0]);
  FileTimes.LastWrite = CaptureTime(path, 1, gameFile.Times[1]);
  FileTimes.LastAccess = CaptureTime(path, 2, gameFile.Times[2]);

  CheckedGameFile checked = gameFile;
  const bool passed = FileIo::WithExistingFile(path, Access::ReadOnly, [&checked](Handle file) noexcept {
    std::array<std::uint8_t, 3> toggle{};
    if (!IsKnownRelease(file) || !FileIo::GetIdentity(file, checked.Identity) ||
        !FileIo::ReadAt(file, CorrectionToggleOffset, toggle.data(), toggle.size())) {
      return false;
    }
    checked.Correction = CorrectionPoints(toggle);
    return true;
  });
  if (passed) {
    checked.HasIdentity = true;
    checked.CorrectionKnown = 3;
    gameFile = checked;
  }
  return passed;
}

bool LoadTable(const std::string& path, ParameterTable& table) {
  // Straight into the rows: after a failure the rows read so far hold the
  // file's bytes and the rest keep what they had.
  const bool loaded = FileIo::WithExistingFile(path, Access::ReadOnly, [&table](Handle file) noexcept {
    return IsCheckedFile(gameFile, file) && ReadTableBytes(file, table);
  });
  if (loaded) {
    gameFile.Table = table;
    gameFile.HasTable = true;
  }
  return loaded;
}

bool ReadGameCopy(const std::string& path, ParameterTable& table, CorrectionState& state) {
  ParameterTable copyTable = table;
  CorrectionState copyState{};
  const bool read = FileIo::WithExistingFile(path, Access::ReadOnly, [&](Handle file) noexcept {
    return IsKnownRelease(file) && ReadTableBytes(file, copyTable) && ReadCorrectionBytes(file, copyState);
  });
  if (read) {
    table = copyTable;
    state = copyState;
  }
  return read;
}

bool SaveTable(const std::string& path, const ParameterTable& table) {
  // Every byte is written, also where the file already holds it.
  bool began = false;
  const auto ordered = InSaveOrder(table);
  const bool saved = ChangeGameFile(
      gameFile, path, EndOf(ordered), began,
      [](Handle file) noexcept { return !gameFile.HasTable || HoldsValues(file, gameFile.Table); },
      [&ordered](Handle file) noexcept { return WriteRuns(file, ordered); });
  if (saved) {
    gameFile.Table = table;
    gameFile.HasTable = true;
  } else if (began) {
    // A write that failed halfway: the file holds old and new bytes.
    gameFile.HasTable = false;
  }
  return saved;
}

bool ApplyCorrection(const std::string& path) {
  return ChangeCorrection(gameFile, path, nullptr, [](Handle file, std::array<PatchPoint, 13>& points) noexcept {
    std::array<std::uint8_t, 3> toggle{};
    if (!FileIo::ReadAt(file, CorrectionToggleOffset, toggle.data(), toggle.size())) return false;
    // Only the first byte decides: state A becomes B, anything else A.
    points = CorrectionPoints(toggle[0] == CorrectionStateA[0] ? CorrectionStateB : CorrectionStateA);
    return true;
  });
}

WriteOutcome LastWriteOutcome() { return lastReport.Outcome; }

const WriteReport& LastWriteReport() { return lastReport; }

bool NoBackupForeseen(const std::string& path) {
  const std::string backup = path + ".bak";
  if (FileIo::NameTaken(backup)) return !IsKnownReleaseAt(backup);
  // The copy is as large as the known release: a file-size limit below that
  // leaves the change without a backup, as a full disk does.
  return !FileIo::MayCreateBeside(backup) || !FileIo::WithinSizeLimit(GameFileSize);
}

std::string SizeLimitProblem() {
  // Every change writes the 23 patch points; the correction's bytes lie
  // below the highest of them, but are counted all the same.
  const std::uint64_t end = std::max(EndOf(DefaultTable), EndOf(CorrectionPoints({})));
  return FileIo::WithinSizeLimit(end) ? std::string() : SizeLimitReason(end);
}

void SetBeforeHeldSignalEnds(void (*giveBack)()) { beforeHeldSignalEnds = giveBack; }

// The correction's bytes on their own, for showing its state and for putting
// back the state of a copy of the file.
bool KnownCorrectionToggle(std::array<std::uint8_t, 3>& toggle) {
  if (gameFile.CorrectionKnown < toggle.size()) return false;
  for (std::size_t i = 0; i < toggle.size(); ++i) toggle[i] = gameFile.Correction[i].Value;
  return true;
}

bool ReadCorrectionState(const std::string& path, CorrectionState& state) {
  bool checkedFile = false;
  const bool read = FileIo::WithExistingFile(path, Access::ReadOnly, [&state, &checkedFile](Handle file) noexcept {
    if (!ReadCorrectionBytes(file, state)) return false;
    checkedFile = gameFile.HasIdentity && IsCheckedFile(gameFile, file);
    return true;
  });
  if (read && checkedFile) {
    gameFile.Correction = PointsOf(state);
    gameFile.CorrectionKnown = gameFile.Correction.size();
  }
  return read;
}

bool WriteCorrectionState(const std::string& path, const CorrectionState& state) {
  return ChangeCorrection(gameFile, path, nullptr, [&state](Handle, std::array<PatchPoint, 13>& points) noexcept {
    points = PointsOf(state);
    return true;
  });
}

bool WriteTableAndCorrection(const std::string& path, const ParameterTable& table, const CorrectionState& state) {
  return ChangeCorrection(gameFile, path, &table, [&state](Handle, std::array<PatchPoint, 13>& points) noexcept {
    points = PointsOf(state);
    return true;
  });
}

}  // namespace xData
