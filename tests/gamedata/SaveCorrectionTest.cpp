// Writing Main.exe: saving the 23 patch points, the one-time correction, and
// the timestamps put back afterwards.
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <set>

#include "GameDataTestSupport.h"

namespace {

using namespace GameDataTest;
using GameFileMaker::GameFileLayout;

constexpr std::array<std::uint8_t, 3> StateA = {0x9B, 0x7C, 0x15};
constexpr std::array<std::uint8_t, 3> StateB = {0x96, 0x88, 0x13};
constexpr std::uint32_t Toggle = 325957;
// The ten single bytes that every correction writes.
const std::map<std::uint32_t, std::uint8_t> TenBytes = {
    {83251, 0x75},  {626090, 0x75}, {373774, 0xA0}, {373775, 0x82}, {373776, 0x92},
    {373777, 0xAF}, {373784, 0x99}, {373785, 0x65}, {373786, 0x97}, {373787, 0xD8},
};

std::array<std::uint8_t, 3> ToggleBytes(const std::vector<std::uint8_t>& file) {
  return {file[Toggle], file[Toggle + 1], file[Toggle + 2]};
}

// Offsets at which two files of equal size differ.
std::set<std::uint32_t> Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::set<std::uint32_t> offsets;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) offsets.insert(static_cast<std::uint32_t>(i));
  }
  return offsets;
}

TEST(SaveTable, WritesTheTwentyThreeBytesAndNothingElse) {
  TempDir dir;
  const std::string path = MakeFile(dir);
  ASSERT_TRUE(xData::CheckGameFile(path));
  xData::InitDefaults();
  ASSERT_TRUE(xData::LoadTable(path, xData::CurrentTable));
  const std::vector<std::uint8_t> before = Contents(path);

  std::set<std::uint32_t> expected;
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    xData::PatchPoint& row = At(xData::CurrentTable, position);
    row.Value = static_cast<std::uint8_t>(~row.Value);
    expected.insert(row.Offset);
  }
  const xData::ParameterTable saved = xData::CurrentTable;
  ASSERT_TRUE(xData::SaveTable(path, xData::CurrentTable));

  const std::vector<std::uint8_t> after = Contents(path);
  ASSERT_EQ(after.size(), xData::GameFileSize);
  EXPECT_EQ(Differences(before, after), expected);
  for (const xData::PatchPoint& row : saved) EXPECT_EQ(after[row.Offset], row.Value) << row.Offset;
  EXPECT_TRUE(SameTable(saved, xData::CurrentTable));
}

TEST(SaveTable, AReadOnlyFileRefusesBothWritesAndStaysUnchanged) {
  TempDir dir;
  const std::string path = MakeFile(dir);
  ASSERT_TRUE(xData::CheckGameFile(path));
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const std::vector<std::uint8_t> before = Contents(path);
  const LocalMoment untouched{2022, 1, 2, 3, 4, 5, 0};
  ASSERT_TRUE(SetTimes(path, untouched.ToTimespec(), untouched.ToTimespec()));

  xData::InitDefaults();
  for (xData::PatchPoint& row : xData::CurrentTable) row.Value ^= 0xFF;
  EXPECT_FALSE(xData::SaveTable(path, xData::CurrentTable));
  EXPECT_FALSE(xData::ApplyCorrection(path));

  EXPECT_EQ(Contents(path), before);
  // A failed write puts no timestamps back.
  const struct stat status = StatOf(path);
  EXPECT_EQ(status.st_mtim.tv_sec, untouched.ToTimespec().tv_sec);
  EXPECT_EQ(status.st_mode & 07777, 0444u);
}

// A file that is not the known release any more gets nothing, not even the
// bytes that would fit, and certainly no bytes past its end.
TEST(SaveTable, WritesNothingIntoAShortFile) {
  TempDir dir;
  // Positions 1 to 3 lie inside, position 4 (667895) beyond the end.
  const std::string path = MakeFile(dir, {.Size = 500000});
  const std::vector<std::uint8_t> before = Contents(path);
  xData::InitDefaults();
  for (xData::PatchPoint& row : xData::CurrentTable) row.Value = 0xEE;

  EXPECT_FALSE(xData::SaveTable(path, xData::CurrentTable));
  EXPECT_EQ(Contents(path), before);

  const std::string tiny = MakeFile(dir, {.Size = Toggle + 2}, "tiny.exe");
  const std::vector<std::uint8_t> tinyBefore = Contents(tiny);
  EXPECT_FALSE(xData::ApplyCorrection(tiny));
  EXPECT_EQ(Contents(tiny), tinyBefore);
}

TEST(ApplyCorrection, FlipsTheToggleByItsFirstByteAndWritesTheTenBytes) {
  struct Case {
    std::array<std::uint8_t, 3> Found;
    std::array<std::uint8_t, 3> Written;
  };
  const Case cases[] = {
      {StateA, StateB},
      {{0x9B, 0x00, 0xFF}, StateB},
      {StateB, StateA},
      {{0x96, 0x7C, 0x15}, StateA},
      {{0x00, 0x88, 0x13}, StateA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Found));
    TempDir dir;
    const std::string path = MakeFile(
        dir, {.Bytes = {{Toggle, c.Found[0]}, {Toggle + 1, c.Found[1]}, {Toggle + 2, c.Found[2]}}});
    const std::vector<std::uint8_t> before = Contents(path);
    ASSERT_TRUE(xData::CheckGameFile(path));

    ASSERT_TRUE(xData::ApplyCorrection(path));
    const std::vector<std::uint8_t> after = Contents(path);
    ASSERT_EQ(after.size(), xData::GameFileSize);
    EXPECT_EQ(ToggleBytes(after), c.Written);
    for (const auto& [offset, value] : TenBytes) EXPECT_EQ(after[offset], value) << offset;
    for (std::uint32_t offset : Differences(before, after)) {
      EXPECT_TRUE(TenBytes.count(offset) || (offset >= Toggle && offset < Toggle + 3)) << offset;
    }
  }
}

TEST(ApplyCorrection, TwiceKeepsTheTenBytesAndFlipsTheToggleBack) {
  TempDir dir;
  const std::string path = MakeFile(dir);  // the maker's filler is not state A
  ASSERT_TRUE(xData::CheckGameFile(path));
  ASSERT_TRUE(xData::ApplyCorrection(path));
  const std::vector<std::uint8_t> once = Contents(path);
  EXPECT_EQ(ToggleBytes(once), StateA);

  ASSERT_TRUE(xData::ApplyCorrection(path));
  const std::vector<std::uint8_t> twice = Contents(path);
  EXPECT_EQ(ToggleBytes(twice), StateB);
  EXPECT_EQ(Differences(once, twice), (std::set<std::uint32_t>{Toggle, Toggle + 1, Toggle + 2}));

  ASSERT_TRUE(xData::ApplyCorrection(path));
  EXPECT_EQ(Contents(path), once);
}

// Every successful write ends with the start-up timestamps on the file again,
// each cut to the even second; times set on the file in between are undone.
TEST(GameFileWrites, PutTheCapturedTimestampsBack) {
  TempDir dir;
  const std::string path = MakeFile(dir);
  const LocalMoment written{2021, 3, 4, 13, 45, 59, 700};
  const LocalMoment accessed{2021, 3, 5, 10, 20, 31, 300};
  const LocalMoment elsewhere{2023, 7, 8, 9, 10, 11, 500};
  ASSERT_TRUE(SetTimes(path, accessed.ToTimespec(), written.ToTimespec()));
  ASSERT_TRUE(xData::CheckGameFile(path));
  xData::InitDefaults();
  ASSERT_TRUE(xData::LoadTable(path, xData::CurrentTable));

  const auto expectRestored = [&](const char* step) {
    SCOPED_TRACE(step);
    // Stat before anything reads the file, which could move its access time.
    const struct stat status = StatOf(path);
    EXPECT_EQ(status.st_mtim.tv_sec, written.EvenSecond().tv_sec);
    EXPECT_EQ(status.st_mtim.tv_nsec, 0);
    EXPECT_EQ(status.st_atim.tv_sec, accessed.EvenSecond().tv_sec);
    EXPECT_EQ(status.st_atim.tv_nsec, 0);
  };

  // A table equal to the file's content is saved all the same.
  ASSERT_TRUE(SetTimes(path, elsewhere.ToTimespec(), elsewhere.ToTimespec()));
  ASSERT_TRUE(xData::SaveTable(path, xData::CurrentTable));
  expectRestored("save");

  ASSERT_TRUE(SetTimes(path, elsewhere.ToTimespec(), elsewhere.ToTimespec()));
  ASSERT_TRUE(xData::ApplyCorrection(path));
  expectRestored("correction");

  ASSERT_TRUE(SetTimes(path, elsewhere.ToTimespec(), elsewhere.ToTimespec()));
  At(xData::CurrentTable, xData::RulerMayBeStrategist).Value = 0;
  ASSERT_TRUE(xData::SaveTable(path, xData::CurrentTable));
  expectRestored("save after the correction");
  EXPECT_EQ(Contents(path)[At(xData::CurrentTable, xData::RulerMayBeStrategist).Offset], 0);
}

// The backup is read as a copy of the game: its bytes come back, while the
// game file stays the one the run changes, with its own times and what the
// run knows of it; a copy that is not the known release leaves both alone.
TEST(ReadGameCopy, ReadsTheBackupAndTheGameStaysTheFileThatIsChanged) {
  TempDir dir;
  const std::string path = MakeFile(dir);
  GameFileLayout copyLayout;
  copyLayout.Positions = {{xData::FormationChance, 55}, {xData::VardocReceiver, 9}};
  for (std::size_t i = 0; i < StateA.size(); ++i) copyLayout.Bytes[Toggle + static_cast<std::uint32_t>(i)] = StateA[i];
  const std::string copy = MakeFile(dir, copyLayout, "Main.exe.bak");
  GameFileLayout shortLayout;
  shortLayout.Size = xData::GameFileSize - 1;
  const std::string notRelease = MakeFile(dir, shortLayout, "Short.exe");
  const LocalMoment gameWritten{2021, 3, 4, 13, 45, 58, 0};
  ASSERT_TRUE(SetTimes(path, gameWritten.ToTimespec(), gameWritten.ToTimespec()));
  ASSERT_TRUE(SetTimes(copy, LocalMoment{2019, 1, 2, 3, 4, 6, 0}.ToTimespec(), LocalMoment{2019, 1, 2, 3, 4, 6, 0}.ToTimespec()));

  ASSERT_TRUE(xData::CheckGameFile(path));
  xData::InitDefaults();
  ASSERT_TRUE(xData::LoadTable(path, xData::CurrentTable));
  const double gameTime = xData::FileTimes.LastWrite;

  xData::ParameterTable table = xData::DefaultTable;
  xData::CorrectionState state{};
  ASSERT_TRUE(xData::ReadGameCopy(copy, table, state));
  EXPECT_EQ(At(table, xData::FormationChance).Value, 55);
  EXPECT_EQ(At(table, xData::VardocReceiver).Value, 9);
  EXPECT_EQ(At(table, xData::RulerMayBeStrategist).Value, At(xData::DefaultTable, xData::RulerMayBeStrategist).Value);
  EXPECT_EQ((std::array<std::uint8_t, 3>{state[0], state[1], state[2]}), StateA);
  for (std::size_t i = 0; i < xData::CorrectionBytes.size(); ++i) {
    EXPECT_EQ(state[3 + i], Contents(copy)[xData::CorrectionBytes[i].Offset]) << i;
  }

  const xData::ParameterTable tableBefore = table;
  const xData::CorrectionState stateBefore = state;
  EXPECT_FALSE(xData::ReadGameCopy(notRelease, table, state));
  EXPECT_TRUE(SameTable(table, tableBefore));
  EXPECT_EQ(state, stateBefore);

  EXPECT_EQ(xData::FileTimes.LastWrite, gameTime);
  std::array<std::uint8_t, 3> toggle{};
  ASSERT_TRUE(xData::KnownCorrectionToggle(toggle));
  EXPECT_EQ(toggle, ToggleBytes(Contents(path)));
  // A byte changed by another program since the load still stops the save.
  std::vector<std::uint8_t> changed = Contents(path);
  changed[At(xData::CurrentTable, xData::FormationChance).Offset] = 77;
  {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fseek(file, At(xData::CurrentTable, xData::FormationChance).Offset, SEEK_SET), 0);
    ASSERT_EQ(std::fputc(77, file), 77);
    ASSERT_EQ(std::fclose(file), 0);
  }
  EXPECT_FALSE(xData::SaveTable(path, table));
  EXPECT_EQ(Contents(path), changed);
  // Put back, the save of the copy's table goes to the game with the game's times.
  {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fseek(file, At(xData::CurrentTable, xData::FormationChance).Offset, SEEK_SET), 0);
    ASSERT_EQ(std::fputc(At(xData::CurrentTable, xData::FormationChance).Value, file),
              At(xData::CurrentTable, xData::FormationChance).Value);
    ASSERT_EQ(std::fclose(file), 0);
  }
  ASSERT_TRUE(xData::SaveTable(path, table));
  EXPECT_EQ(Contents(path)[At(table, xData::FormationChance).Offset], 55);
  EXPECT_EQ(StatOf(path).st_mtim.tv_sec, gameWritten.EvenSecond().tv_sec);
}

}  // namespace
