// Recognising the known release of Main.exe, capturing its timestamps, and
// reading the 23 patch points.
#include <sys/stat.h>

#include "GameDataTestSupport.h"

namespace {

using namespace GameDataTest;
using GameFileMaker::GameFileLayout;

// Three distinct values that are exact in binary, so an exact comparison can tell whether a call
// overwrote FileTimes.
constexpr xData::FileTimeSet Sentinel{1.25, 2.5, 3.75};

// Compares with == on purpose: a field either still holds its sentinel value exactly or it was
// replaced.
bool SameTimes(const xData::FileTimeSet& a, const xData::FileTimeSet& b) {
  return a.Creation == b.Creation && a.LastWrite == b.LastWrite && a.LastAccess == b.LastAccess;
}

TEST(CheckGameFile, AcceptsTheKnownReleaseAlsoWhenReadOnly) {
  TempDir dir;
  const std::string path = MakeFile(dir);
  EXPECT_TRUE(xData::CheckGameFile(path));
  // The second call checks that recognising the file needs no write access.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_TRUE(xData::CheckGameFile(path));
}

TEST(CheckGameFile, RejectsEveryOtherForm) {
  struct Case {
    const char* Name;
    GameFileLayout Layout;
  };
  // Each case changes one thing from the default layout: the size by one byte either way, one
  // marker, the case of both markers, or the whole content.
  const Case cases[] = {
      {"one byte shorter", {.Size = xData::GameFileSize - 1}},
      {"one byte longer", {.Size = xData::GameFileSize + 1}},
      {"first marker only", {.SecondMarker = "KOEX"}},
      {"second marker only", {.FirstMarker = "XOEI"}},
      {"lower-case markers", {.FirstMarker = "koei", .SecondMarker = "koei"}},
      {"empty file", {.Size = 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh directory per case keeps each file apart from the others.
    TempDir dir;
    EXPECT_FALSE(xData::CheckGameFile(MakeFile(dir, c.Layout)));
  }
}

TEST(CheckGameFile, CapturesTimestampsInOrderEvenForAFileOfTheWrongSize) {
  TempDir dir;
  const std::string path = MakeFile(dir, {.Size = 1000});
  const LocalMoment written{2021, 3, 4, 13, 45, 59, 700};
  const LocalMoment accessed{2021, 6, 7, 8, 9, 31, 300};
  ASSERT_TRUE(SetTimes(path, accessed.ToTimespec(), written.ToTimespec()));
  // Seeding the sentinel first shows the times are stored even though the check returns false.
  xData::FileTimes = Sentinel;

  EXPECT_FALSE(xData::CheckGameFile(path));
  // The stored value for each kind must match what xUnit reads for that same kind.
  EXPECT_EQ(xData::FileTimes.Creation, xUnit::GetFileDateTime(path, xUnit::Creation));
  EXPECT_EQ(xData::FileTimes.LastWrite, xUnit::GetFileDateTime(path, xUnit::LastWrite));
  EXPECT_EQ(xData::FileTimes.LastAccess, xUnit::GetFileDateTime(path, xUnit::LastAccess));
  // Each time is the one set for its kind (months apart, so a mix-up shows),
  // whichever UTC offset the conversion applies.
  constexpr double HourAndAHalf = 1.5 / 24;
  // The tolerance is 1.5/24 of a day, i.e. 90 minutes. That covers a one-hour daylight-saving gap
  // between the offset now and the offset at the moment.
  EXPECT_NEAR(xData::FileTimes.LastWrite, written.ToDateTime(), HourAndAHalf);
  EXPECT_NEAR(xData::FileTimes.LastAccess, accessed.ToDateTime(), HourAndAHalf);
}

// Nothing that is not a regular file is read, written or created, and no
// timestamp is captured from it.
TEST(GameFile, EveryOperationRefusesWhatIsNotARegularFile) {
  TempDir dir;
  // A directory named like the game file, a FIFO, and a path whose parent does not exist.
  const std::string directory = dir / "dir/Main.exe";
  const std::string fifo = dir / "Main.fifo";
  const std::string missing = dir / "missing/Main.exe";
  ASSERT_TRUE(std::filesystem::create_directories(directory));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

  // Gives CurrentTable defined content to snapshot before each attempt.
  xData::InitDefaults();
  for (const std::string& path : {directory, fifo, missing}) {
    SCOPED_TRACE(path);
    xData::FileTimes = Sentinel;
    // The snapshot is taken per path, so a change made by an earlier path cannot hide a later one.
    const xData::ParameterTable before = xData::CurrentTable;
    // Each of these would block forever on the FIFO if it waited for a writer.
    EXPECT_FALSE(xData::CheckGameFile(path));
    EXPECT_TRUE(SameTimes(xData::FileTimes, Sentinel));
    EXPECT_FALSE(xData::LoadTable(path, xData::CurrentTable));
    EXPECT_TRUE(SameTable(before, xData::CurrentTable));
    EXPECT_FALSE(xData::SaveTable(path, xData::CurrentTable));
    EXPECT_FALSE(xData::ApplyCorrection(path));
  }
  // SaveTable and ApplyCorrection must not have created the missing path or replaced either
  // special file.
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_TRUE(std::filesystem::is_directory(directory));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(GameFile, NoOperationLeavesADescriptorOpen) {
  TempDir dir;
  const std::string good = MakeFile(dir);
  const std::string shortFile = MakeFile(dir, {.Size = 500000}, "short.exe");
  const std::string readOnly = MakeFile(dir, {}, "readonly.exe");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  xData::InitDefaults();

  // The counting itself opens one descriptor during both counts, so it cancels out.
  const int before = OpenDescriptorCount();
  // The temporary directory's own path adds a plain directory case. The results are ignored; only
  // leaked descriptors matter here.
  for (const std::string& path : {good, shortFile, readOnly, dir.Path()}) {
    xData::CheckGameFile(path);
    // Loading goes into a local copy, so DefaultTable stays intact for SaveTable.
    xData::ParameterTable table = xData::DefaultTable;
    xData::LoadTable(path, table);
    xData::SaveTable(path, xData::DefaultTable);
    xData::ApplyCorrection(path);
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(LoadTable, ChangesExactlyTheValuesOfTheTableGiven) {
  TempDir dir;
  GameFileLayout layout;
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    // Values run from 201 upward, so each position is distinct and fits in a byte while
    // PatchPointCount stays at most 55 (200 + 55 = 255).
    layout.Positions[position] = static_cast<std::uint8_t>(200 + position);
  }
  const std::string path = MakeFile(dir, layout);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);  // loading only reads
  xData::InitDefaults();
  // Copied before loading so the test can show DefaultTable is left unchanged.
  const xData::ParameterTable defaults = xData::DefaultTable;

  ASSERT_TRUE(xData::LoadTable(path, xData::CurrentTable));
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    SCOPED_TRACE(position);
    // Loading replaces values only; every offset stays as it was.
    EXPECT_EQ(At(xData::CurrentTable, position).Offset, At(defaults, position).Offset);
    EXPECT_EQ(At(xData::CurrentTable, position).Value, 200 + position);
    EXPECT_EQ(At(xData::DefaultTable, position).Offset, At(defaults, position).Offset);
    EXPECT_EQ(At(xData::DefaultTable, position).Value, At(defaults, position).Value);
  }
}

TEST(LoadTable, ReadsAtTheTablesOwnOffsetsInOrderAndStopsAtTheFirstFailure) {
  TempDir dir;
  // Positions 1 to 3 lie inside a file of 500000 bytes, position 4 does not.
  const std::string path = MakeFile(dir, {.Size = 500000, .Bytes = {{1000, 0xAB}}});
  const std::vector<std::uint8_t> bytes = Contents(path);

  // Value-initialised so every entry is zero before its release offset and the 0x11 filler are
  // set.
  xData::ParameterTable table{};
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    // ReleasePatchPoints is zero-based, hence position - 1.
    At(table, position) = {GameFileMaker::ReleasePatchPoints[position - 1].Offset, 0x11};
  }
  // Offset 1000 holds 0xAB, so reading 0xAB proves the load used this table's offset rather than a
  // fixed one.
  At(table, xData::RewardsKeepCommand).Offset = 1000;
  EXPECT_FALSE(xData::LoadTable(path, table));
  EXPECT_EQ(At(table, xData::RulerMayBeStrategist).Value, bytes[At(table, xData::RulerMayBeStrategist).Offset]);
  EXPECT_EQ(At(table, xData::RewardsKeepCommand).Value, 0xAB);
  EXPECT_EQ(At(table, xData::CapturedNotExecuted).Value, bytes[At(table, xData::CapturedNotExecuted).Offset]);
  // Entries from the first failing position on keep 0x11, showing that loading stopped there.
  for (int position = xData::FormationChance; position <= xData::PatchPointCount; ++position) {
    EXPECT_EQ(At(table, position).Value, 0x11) << position;
  }
}

}  // namespace
