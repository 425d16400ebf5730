// Every read and write of Main.exe: the check of the known release, loading
// and saving the 23 patch points, and the one-time correction. Each operation
// opens the existing file, touches only the bytes it names, closes the file
// and answers true or false; no file error and no exception leaves here.
//
// A change (a save or the correction) is made with care, since the file is
// the player's only copy of the game and other programs (a second copy of
// this one among them) may use it meanwhile. With the file open for writing
// and locked against other writers, it must still be the very file checked
// at start-up, still the known release, and every byte it is about to write
// must still hold what this run knows of it (read, or written by it);
// otherwise nothing is written. A change that fails part-way reads its bytes
// back under its lock, so the next change compares every byte all the same. The first change to a file
// without a backup copies it to "<name>.bak" first, every signal that could
// end the run is held until the change is complete, each run of adjacent
// bytes goes out in one write (the byte that tells a setting's state after
// the others of that setting), the start-up times are put back on the open
// file, and everything reaches the disk and the path is seen to name the
// written file still before the answer is true.
#include <algorithm>
#include <array>
#include <bitset>
#include <map>
#include <new>
#include <span>
#include <vector>

#include "xData.h"
#include "FileServices.h"
#include "DateTime.h"
#include "WriteOrder.h"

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

// What this run knows of a byte it may write: the values the file may hold
// there. One value once the byte was read or written; after a change that
// failed part-way and could not read its bytes back, the old value or the new
// one.
using KnownValues = std::bitset<256>;

// The record of the one file this run changes: what the check at start-up
// found (its identity, its times, every byte a change may write), what the
// load read, and what each change wrote since. Every change takes it: the
// file must still be this one and every byte it writes must still hold a
// value the record knows for it. Reading another copy of the game (its
// backup) makes a record of its own and leaves this one alone.
//
// The file stays open for reading (Held) from the check to the end of the
// run: the open handle keeps the file's inode number its own on a file system
// that numbers inodes only while they are in use (the FAT family), and a
// copy-up of an overlay's lower file keeps device and inode but gets a new
// birth time. With the handle held, the file at the path is this one when it
// has the handle's device and inode.
struct CheckedGameFile {
  bool HasIdentity = false;
  FileIo::FileIdentity Identity;
  bool HasHeld = false;
  Handle Held{};
  std::array<CapturedTime, 3> Times{};
  std::map<std::uint32_t, KnownValues> Known;
  // The correction's bytes, as CorrectionState holds them, for telling its
  // state: the first CorrectionKnown of them are known for certain (the
  // toggle from the check at start-up, all thirteen once a change wrote or
  // read them).
  std::size_t CorrectionKnown = 0;
  std::array<PatchPoint, 13> Correction{};
};
CheckedGameFile gameFile;

// From now on the record knows exactly these bytes.
template <typename Points>
void Learn(CheckedGameFile& record, const Points& points) {
  for (const PatchPoint& point : points) {
    KnownValues& values = record.Known[point.Offset];
    values.reset();
    values.set(point.Value);
  }
}

// The file may also hold these bytes now (a write that failed part-way).
template <typename Points>
void Widen(CheckedGameFile& record, const Points& points) {
  for (const PatchPoint& point : points) record.Known[point.Offset].set(point.Value);
}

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

// The 23 values in the order they are written (WriteOrder.h).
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

// Two patch points a few bytes apart whose values together make one setting:
// Misrel's receiver is Vardoc's receiver plus a distance. When one run of
// the points to write ends at From and the next starts at To, both go out in
// one write that carries the bytes between them as the file holds them
// (read under the change's lock), so that no stop between two writes leaves
// the sum neither old nor new.
struct Bridge {
  std::uint32_t From = 0;
  std::uint32_t To = 0;
};
constexpr std::uint32_t BridgeLimit = 8;

Bridge BridgeOf(const ParameterTable& table) {
  const std::uint32_t from = At(table, VardocReceiver).Offset;
  const std::uint32_t to = At(table, MisrelReceiverDistance).Offset;
  if (to <= from + 1 || to - from > BridgeLimit) return {};
  return {from, to};
}

// Writes each point's value, one positional write per run of adjacent
// offsets (and a bridged pair of runs), so that a stop between two writes
// never leaves a run half old and half new.
template <typename Points>
bool WriteRuns(Handle file, const Points& points, const Bridge& bridge = {}) {
  for (std::size_t first = 0; first < points.size();) {
    std::array<std::uint8_t, 2 * RunLimit + BridgeLimit> bytes{};
    std::size_t length = RunLength(points, first);
    std::size_t count = 0;
    for (std::size_t i = 0; i < length; ++i) bytes[count++] = points[first + i].Value;
    const std::size_t next = first + length;
    if (bridge.To != 0 && next < points.size() && points[next - 1].Offset == bridge.From &&
        points[next].Offset == bridge.To) {
      const std::size_t gap = bridge.To - bridge.From - 1;
      if (!FileIo::ReadAt(file, bridge.From + 1ULL, bytes.data() + count, gap)) return false;
      count += gap;
      const std::size_t more = RunLength(points, next);
      for (std::size_t i = 0; i < more; ++i) bytes[count++] = points[next + i].Value;
      length += more;
    }
    if (!FileIo::WriteAt(file, points[first].Offset, bytes.data(), count)) return false;
    first += length;
  }
  return true;
}

// True when every point's byte in the file holds a value the record knows
// for it; a byte the record knows nothing of is not compared.
template <typename Points>
bool HoldsKnown(const CheckedGameFile& record, Handle file, const Points& points) {
  for (const PatchPoint& point : points) {
    const auto known = record.Known.find(point.Offset);
    if (known == record.Known.end()) continue;
    std::uint8_t value = 0;
    if (!FileIo::ReadAt(file, point.Offset, &value, 1) || !known->second.test(value)) return false;
  }
  return true;
}

// Reads the file's bytes at the points' offsets into after's values.
template <typename Points>
bool ReadBack(Handle file, const Points& points, std::vector<PatchPoint>& after) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!FileIo::ReadAt(file, points[i].Offset, &after[i].Value, 1)) return false;
  }
  return true;
}

// True when the open file is the one the record's check passed (any file
// when no check has passed): with the file held open since, the same device
// and inode as the held handle has now; without, the whole identity of the
// check, birth time and generation included.
bool IsCheckedFile(const CheckedGameFile& record, Handle file) {
  if (!record.HasIdentity) return true;
  FileIo::FileIdentity identity;
  if (!FileIo::GetIdentity(file, identity)) return false;
  if (!record.HasHeld) return identity == record.Identity;
  FileIo::FileIdentity held;
  return FileIo::GetIdentity(record.Held, held) && identity.Volume == held.Volume && identity.Index == held.Index &&
         identity.IndexHigh == held.IndexHigh && held.Volume == record.Identity.Volume &&
         held.Index == record.Identity.Index && held.IndexHigh == record.Identity.IndexHigh;
}

// True when the open file is the game file itself (by the rule above), not
// another file: a backup that is a link to the game is no backup.
bool IsGameItself(const CheckedGameFile& record, Handle file) { return record.HasIdentity && IsCheckedFile(record, file); }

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

// True when a file of the known release other than the game itself is at
// path: a usable backup.
bool IsUsableBackupAt(const CheckedGameFile& record, const std::string& path) {
  return FileIo::WithExistingFile(path, Access::ReadOnly, [&record](Handle file) noexcept {
    return IsKnownRelease(file) && !IsGameItself(record, file);
  });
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
    return FileIo::CopyToNewFile(file, backup, times) || IsUsableBackupAt(record, backup);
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
// must still be the file the record's check passed and still the known
// release; choose(file, points) then fills the points to write, in the order
// they are written (reading nothing but what it needs), every one of which
// must hold a value the record knows; and the file-size limit must let every
// byte up to end be written. If any of that fails, nothing is written. From
// the backup until the times are back on the file and it is closed, no
// signal can end the run. Times go back only after a complete write, one
// flush takes the bytes and the times to the disk, and the path must still
// name the file written before the change counts as done.
//
// What the record knows afterwards: the points written, after a change
// that counts; the bytes as read back under the lock, after a write that
// failed part-way; where even that read fails, the old or the new value of
// each point.
template <typename Choose>
bool ChangeGameFile(CheckedGameFile& record, const std::string& path, std::uint64_t end, const Bridge& bridge,
                    std::vector<PatchPoint>& points, Choose&& choose) {
  bool held = false;
  bool elsewhere = false;
  bool unlocked = false;
  bool backedUp = false;
  int lockError = 0;
  bool lockFailed = false;
  bool beyondLimit = false;
  bool wrote = false;
  bool readBack = false;
  std::vector<PatchPoint> after = points;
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
    if (!IsCheckedFile(record, file) || !IsKnownRelease(file)) {
      elsewhere = true;
      return false;
    }
    if (!choose(file, points)) return false;
    std::copy(points.begin(), points.end(), after.begin());
    if (!HoldsKnown(record, file, points)) {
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
    if (!WriteRuns(file, points, bridge)) {
      readBack = ReadBack(file, points, after);
      return false;
    }
    wrote = true;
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
  if (wrote || (held && !readBack)) {
    // Every byte went out (a failure after the writes leaves the new bytes
    // in the file), or some of them did and they could not be read back.
    if (wrote) {
      Learn(record, points);
    } else {
      Widen(record, points);
    }
  } else if (held) {
    Learn(record, after);
  }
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

// The correction's bytes as far as the record knows each for certain (one
// value): all thirteen, or the toggle alone, or nothing.
void RefreshCorrection(CheckedGameFile& record) {
  const std::array<PatchPoint, 13> points = CorrectionPoints({});
  std::size_t certain = 0;
  for (; certain < points.size(); ++certain) {
    const auto known = record.Known.find(points[certain].Offset);
    if (known == record.Known.end() || known->second.count() != 1) break;
    record.Correction[certain].Offset = points[certain].Offset;
    for (std::size_t value = 0; value < 256; ++value) {
      if (known->second.test(value)) record.Correction[certain].Value = static_cast<std::uint8_t>(value);
    }
  }
  record.CorrectionKnown = certain == points.size() ? certain : certain >= 3 ? 3 : 0;
}

// A change of the correction's bytes under the protocol above (after the 23
// values of table when one is given): choose(file, points) picks the
// thirteen bytes to write, as CorrectionState holds them.
template <typename Choose>
bool ChangeCorrection(CheckedGameFile& record, const std::string& path, const ParameterTable* table, Choose&& choose) {
  std::vector<PatchPoint> points;
  Bridge bridge;
  if (table != nullptr) {
    const auto ordered = InSaveOrder(*table);
    points.assign(ordered.begin(), ordered.end());
    bridge = BridgeOf(*table);
  }
  const std::size_t first = points.size();
  points.resize(first + 13);
  const std::uint64_t end = std::max(EndOf(points), EndOf(CorrectionPoints({})));
  const bool changed =
      ChangeGameFile(record, path, end, bridge, points, [&choose, first](Handle file, std::vector<PatchPoint>& all) noexcept {
        std::array<PatchPoint, 13> chosen{};
        if (!choose(file, chosen)) return false;
        const auto ordered = CorrectionWriteOrder(chosen);
        std::copy(ordered.begin(), ordered.end(), all.begin() + static_cast<std::ptrdiff_t>(first));
        return true;
      });
  RefreshCorrection(record);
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
  if (gameFile.HasHeld) FileIo::Close(gameFile.Held);
  gameFile = CheckedGameFile{};
  if (!xUnit::FileExists(path)) return false;

  // Captured before the file is opened, and kept even when the file is
  // rejected below.
  FileTimes.Creation = CaptureTime(path, 0, gameFile.Times[0]);
  FileTimes.LastWrite = CaptureTime(path, 1, gameFile.Times[1]);
  FileTimes.LastAccess = CaptureTime(path, 2, gameFile.Times[2]);

  // The file is kept open for reading until the end of the run (or the next
  // check). Every byte a change may write is read now.
  Handle file{};
  if (!FileIo::OpenExisting(path, Access::ReadOnly, file)) return false;
  CheckedGameFile checked = gameFile;
  ParameterTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i].Offset = PatchPointTable[i].Offset;
  CorrectionState correction{};
  if (!IsKnownRelease(file) || !FileIo::GetIdentity(file, checked.Identity) || !ReadTableBytes(file, table) ||
      !ReadCorrectionBytes(file, correction)) {
    FileIo::Close(file);
    return false;
  }
  checked.HasIdentity = true;
  checked.HasHeld = FileIo::MayHold();
  if (checked.HasHeld) {
    checked.Held = file;
  } else {
    FileIo::Close(file);
  }
  Learn(checked, table);
  Learn(checked, PointsOf(correction));
  gameFile = checked;
  RefreshCorrection(gameFile);
  return true;
}

bool LoadTable(const std::string& path, ParameterTable& table) {
  // Straight into the rows: after a failure the rows read so far hold the
  // file's bytes and the rest keep what they had.
  const bool loaded = FileIo::WithExistingFile(path, Access::ReadOnly, [&table](Handle file) noexcept {
    return IsCheckedFile(gameFile, file) && ReadTableBytes(file, table);
  });
  if (loaded) Learn(gameFile, table);
  return loaded;
}

bool ReadGameCopy(const std::string& path, ParameterTable& table, CorrectionState& state) {
  ParameterTable copyTable = table;
  CorrectionState copyState{};
  // The game itself under another name (a link to it) is no copy.
  const bool read = FileIo::WithExistingFile(path, Access::ReadOnly, [&](Handle file) noexcept {
    return IsKnownRelease(file) && !IsGameItself(gameFile, file) && ReadTableBytes(file, copyTable) &&
           ReadCorrectionBytes(file, copyState);
  });
  if (read) {
    table = copyTable;
    state = copyState;
  }
  return read;
}

bool SaveTable(const std::string& path, const ParameterTable& table) {
  // Every byte is written, also where the file already holds it.
  const auto ordered = InSaveOrder(table);
  std::vector<PatchPoint> points(ordered.begin(), ordered.end());
  const bool saved = ChangeGameFile(gameFile, path, EndOf(ordered), BridgeOf(table), points,
                                    [](Handle, std::vector<PatchPoint>&) noexcept { return true; });
  RefreshCorrection(gameFile);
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
  if (FileIo::NameTaken(backup)) return !IsUsableBackupAt(gameFile, backup);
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
    Learn(gameFile, PointsOf(state));
    RefreshCorrection(gameFile);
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
