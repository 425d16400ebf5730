// xData: the model of the game executable Main.exe and every read and write
// of it. The game's rules that the adjustor changes are single bytes at fixed
// offsets (patch points), named by PatchPointName and listed in
// PatchPointTable; a ParameterTable holds a value for each of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "xUnit.h"

namespace xData {

struct PatchPoint {
  std::uint32_t Offset;  // byte offset from the start of Main.exe
  std::uint8_t Value;    // the byte that belongs there
};

// The patch points by name; the value is the position (1 to PatchPointCount) that the
// menus, the tables and every file operation use. A switch that writes
// several bytes has one name per byte.
enum PatchPointName : int {
  NoPatchPoint = 0,  // an unused byte of a menu row
  RulerMayBeStrategist = 1,
  RewardsKeepCommand,
  CapturedNotExecuted,
  FormationChance,
  GeneralPostRepeats,
  SecludedShownByte1,
  SecludedShownByte2,
  SecludedShownByte3,
  RulerSurrendersByte1,
  RulerSurrendersByte2,
  RulerSurrendersByte3,
  VardocWarPower,
  VardocReceiver,
  MisrelWarPower,
  MisrelReceiverDistance,
  OskettAge,
  OskettAgeNegated,
  OskettYearsPerPoint,
  OskettReceiverLow,
  OskettReceiverHigh,
  SpecialKillLow,
  SpecialKillHigh,
  SpecialKillBelowToo,
  PatchPointNameEnd  // one past the last name
};

// One row of the patch-point table: a name, its offset in Main.exe and the
// byte the release ships there.
struct PatchPointRow {
  PatchPointName Name;
  std::uint32_t Offset;
  std::uint8_t Value;
};

// The patch-point table of the known release, in the order of the names.
// Its rows decide how many patch points there are; ParameterTables.cpp checks
// every row when it compiles.
constexpr PatchPointRow PatchPointTable[] = {
    {RulerMayBeStrategist, 412534, 16},
    {RewardsKeepCommand, 410324, 1},
    {CapturedNotExecuted, 394964, 2},
    {FormationChance, 667895, 20},  // percent
    {GeneralPostRepeats, 413122, 3},
    {SecludedShownByte1, 194982, 95},
    {SecludedShownByte2, 371976, 158},
    {SecludedShownByte3, 371977, 161},
    {RulerSurrendersByte1, 394048, 255},  // a destroyed computer ruler surrenders
    {RulerSurrendersByte2, 394049, 118},
    {RulerSurrendersByte3, 394050, 6},
    {VardocWarPower, 610960, 16},           // Vardoc's hidden war power
    {VardocReceiver, 610942, 2},            // who receives Vardoc's points
    {MisrelWarPower, 610973, 7},            // Misrel's hidden war power
    {MisrelReceiverDistance, 610946, 6},    // who receives Misrel's points, relative to VardocReceiver
    {OskettAge, 610997, 60},                // age from which Oskett gains war power
    {OskettAgeNegated, 611012, 196},        // the same age negated (256 - age)
    {OskettYearsPerPoint, 611014, 5},       // years per point Oskett gains
    {OskettReceiverLow, 610935, 22},        // who receives Oskett's points, low byte
    {OskettReceiverHigh, 610936, 0},        // high byte of the same officer
    {SpecialKillLow, 606773, 2},            // officer whose special kill cannot be broken, low byte
    {SpecialKillHigh, 606774, 0},           // high byte of the same officer
    {SpecialKillBelowToo, 606775, 116},     // every officer numbered below him is unbreakable too
};

constexpr int PatchPointCount = static_cast<int>(std::size(PatchPointTable));

// Positions 1 to PatchPointCount live at indices 0 to PatchPointCount - 1;
// use At() to address a position.
using ParameterTable = std::array<PatchPoint, PatchPointCount>;

inline PatchPoint& At(ParameterTable& table, int position) { return table[position - 1]; }
inline const PatchPoint& At(const ParameterTable& table, int position) { return table[position - 1]; }

// The one release of Main.exe whose layout the adjustor knows.
constexpr std::uint32_t GameFileSize = 825784;
constexpr std::array<std::uint32_t, 2> MarkerOffsets = {87408, 382748};
constexpr std::string_view Marker = "KOEI";

// The one-time correction: a three-byte toggle and ten fixed bytes.
constexpr std::uint32_t CorrectionToggleOffset = 325957;
constexpr std::array<std::uint8_t, 3> CorrectionStateA = {155, 124, 21};
constexpr std::array<std::uint8_t, 3> CorrectionStateB = {150, 136, 19};
constexpr std::array<PatchPoint, 10> CorrectionBytes = {{
    {83251, 117}, {626090, 117}, {373774, 160}, {373775, 130}, {373776, 146},
    {373777, 175}, {373784, 153}, {373785, 101}, {373786, 151}, {373787, 216},
}};

// The values the menus show and edit, and the defaults of every position.
// Both hold zeros until InitDefaults runs.
extern ParameterTable CurrentTable;
extern ParameterTable DefaultTable;

// The three timestamps of Main.exe captured by CheckGameFile; every
// successful write puts them back.
struct FileTimeSet {
  xUnit::DateTime Creation;
  xUnit::DateTime LastWrite;
  xUnit::DateTime LastAccess;
};
extern FileTimeSet FileTimes;

// Fills DefaultTable with the offsets and defaults of PatchPointTable, then copies it into
// CurrentTable.
void InitDefaults();

// Copies every row of DefaultTable over CurrentTable. Nothing is written to
// the file.
void RestoreDefaults();

// True when a regular file exists at path and is the known release. Captures
// FileTimes whenever a file exists there, even when it is then rejected. A
// file that passes becomes the one file this run changes: the module keeps
// one record of it (its identity, its times, the bytes this run knows of it)
// that every later load and change takes, and what an earlier check kept is
// forgotten. Run once, at start-up.
bool CheckGameFile(const std::string& path);

// Reads the byte at each row's offset into the row's value, positions 1 to
// PatchPointCount in order. True when all were read. The bytes read are what
// this run knows of the file from now on. Fails for a file other than the one
// that CheckGameFile passed.
bool LoadTable(const std::string& path, ParameterTable& table);

// Writes every value at its offset, then restores FileTimes. True when every
// byte was written, the times put back, everything flushed, the file closed
// and the path still names it. Nothing is written unless the file at path is
// still the one CheckGameFile passed, can be locked against other writers
// (or the file system has no locks), is still the known release, still holds
// the bytes this run last knew (loaded or saved by it) and lies within the
// process's file-size limit. The byte that tells a switch's state goes out
// after the others of that switch, so that a cut between them leaves the
// switch reading as it was.
bool SaveTable(const std::string& path, const ParameterTable& table);

// Writes the ten fixed bytes, flips the three-byte toggle (state A <-> B,
// anything else -> A) after them, then restores FileTimes. The same conditions as for
// SaveTable hold, with the toggle and the ten bytes in place of the 23.
bool ApplyCorrection(const std::string& path);

// Why the last change (SaveTable, ApplyCorrection, WriteCorrectionState,
// WriteTableAndCorrection) answered as it did.
enum class WriteOutcome : std::uint8_t {
  Written,
  Failed,            // the file could not be opened, locked, written, flushed or closed
  ChangedElsewhere,  // another program replaced, changed or held the file, before the writes or during them
};
WriteOutcome LastWriteOutcome();

// What the last change has to tell besides its outcome.
struct WriteReport {
  WriteOutcome Outcome = WriteOutcome::Failed;
  // Writing began and there is no usable backup "<path>.bak" (one that is
  // the known release): --restore cannot undo the change.
  bool NoBackup = false;
  // The file system could not lock the file, so the change went on with the
  // other checks alone; true for the first such change of the run only.
  bool Unlocked = false;
  // For a failure that neither the file's state nor another program caused
  // and that can be named (a lock error, a file-size limit): why, in English.
  std::string Why;
};
const WriteReport& LastWriteReport();

// True when the next change of the file at path will certainly leave no
// usable backup, as far as can be told without trying: "<path>.bak" is
// taken by something that is not the known release, or there is none and
// none can be created in the folder.
bool NoBackupForeseen(const std::string& path);

// Runs giveBack (once a change's held signals are let through) when one of
// them is about to end the run by its default action, so that the terminal
// is given back as the run's own signal handlers do. Null: nothing runs.
void SetBeforeHeldSignalEnds(void (*giveBack)());

// The bytes of the one-time correction as a file holds them: the three-byte
// toggle, then the ten fixed bytes in the order of CorrectionBytes.
using CorrectionState = std::array<std::uint8_t, 3 + CorrectionBytes.size()>;

// The correction's three toggle bytes (whose first byte tells whether the
// correction is in force) as the last CheckGameFile that passed read them, or
// as this run's own correction wrote them since. Reads nothing; false when
// no check has passed.
bool KnownCorrectionToggle(std::array<std::uint8_t, 3>& toggle);

// Reads all the correction's bytes. Read from the file that CheckGameFile
// passed, they are what this run knows of them from now on.
bool ReadCorrectionState(const std::string& path, CorrectionState& state);

// Reads another copy of the game (its backup): true when the file at path is
// the known release and both the 23 values, at the offsets of table's rows,
// and the correction's bytes were read into table and state. On false both
// are left as they were. The file that CheckGameFile passed stays the one
// this run changes, with everything the run knows of it.
bool ReadGameCopy(const std::string& path, ParameterTable& table, CorrectionState& state);

// Writes the correction's bytes as given (to put back a copy's state), in the
// same careful way and under the same conditions as ApplyCorrection.
bool WriteCorrectionState(const std::string& path, const CorrectionState& state);

// Writes the 23 values and the correction's bytes in one change: one lock,
// every known byte of both compared under it, one run of writes, one flush,
// one putting back of the times.
bool WriteTableAndCorrection(const std::string& path, const ParameterTable& table, const CorrectionState& state);

// The officer roster: 508 names in GBK, indexed by the game's officer number.
constexpr std::size_t OfficerCount = 508;
extern const std::array<std::string_view, OfficerCount> OfficerRoster;

// "这些转移给(name)" and its siblings: an officer number as the menus show it.
std::string OfficerText(std::uint16_t index);

// "(是)" when the values differ, "(否)" when they are equal.
std::string YesNoText(const PatchPoint& current, const PatchPoint& defaults);

}  // namespace xData

// --- Checking a change without making it (the settings options' dry runs) ---
// Kept in a block of its own, implemented in WriteCheck_*.cpp.
namespace xData {

// What a change of the game file at path would meet, found without writing
// a byte or a time: the file cannot be opened for writing (gone, read-only,
// no permission), another program holds a lock on it, or, where no backup
// exists yet, the backup could not be made beside it (the folder cannot be
// written or has no room for a copy of the file).
enum class WriteCheck : std::uint8_t { Writable, CannotOpen, LockedElsewhere, NoRoomForBackup };
WriteCheck CheckWritable(const std::string& path);

// Why any change of the game file would fail at the process's file-size
// limit (the words the change itself reports), or empty when every byte a
// change writes lies within it.
std::string SizeLimitProblem();

}  // namespace xData
