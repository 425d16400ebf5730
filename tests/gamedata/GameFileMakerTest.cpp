// The synthetic game files that tests and demonstrations are built on.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "GameDataTestSupport.h"

namespace {

using namespace GameDataTest;
using GameFileMaker::GameFileLayout;

// Counts every "KOEI" anywhere in the bytes; each search resumes one byte past the start of the
// last match.
std::size_t CountMarkers(const std::vector<std::uint8_t>& bytes) {
  const std::string_view marker = "KOEI";
  std::size_t count = 0;
  for (auto at = bytes.begin();
       (at = std::search(at, bytes.end(), marker.begin(), marker.end())) != bytes.end(); ++at) {
    ++count;
  }
  return count;
}

TEST(GameFileMaker, MakesTheKnownReleaseWithItsDefaults) {
  TempDir dir;
  const std::string path = MakeFile(dir);
  const std::vector<std::uint8_t> bytes = Contents(path);
  ASSERT_EQ(bytes.size(), xData::GameFileSize);
  EXPECT_EQ(CountMarkers(bytes), 2u);
  // 155 is 0x9B, the first byte of the correction's state A in the correction tests; the made
  // file's toggle must not already start with it.
  EXPECT_NE(bytes[xData::CorrectionToggleOffset], 155);

  ASSERT_TRUE(xData::CheckGameFile(path));
  xData::InitDefaults();
  xData::ParameterTable loaded{};
  // The table starts zeroed and only the offsets are copied from the defaults, so every value the
  // comparison sees was read from the file by LoadTable.
  for (std::size_t i = 0; i < loaded.size(); ++i) loaded[i].Offset = xData::DefaultTable[i].Offset;
  ASSERT_TRUE(xData::LoadTable(path, loaded));
  EXPECT_TRUE(SameTable(loaded, xData::DefaultTable));

  // The same layout always makes the same file.
  const std::string again = MakeFile(dir, {}, "again.exe");
  EXPECT_EQ(Contents(again), bytes);
}

TEST(GameFileMaker, OverridesLand) {
  TempDir dir;
  const std::vector<std::uint8_t> plain = Contents(MakeFile(dir));
  // Defaults beyond the end (position 1 at 412534 and up) are left out.
  const GameFileLayout layout{
      .Size = 400000, .FirstMarker = "ABCD", .SecondMarker = "", .Positions = {{3, 9}}, .Bytes = {{7, 1}, {394964, 8}}};
  const std::vector<std::uint8_t> bytes = Contents(MakeFile(dir, layout, "custom.exe"));
  ASSERT_EQ(bytes.size(), 400000u);
  EXPECT_EQ(std::string(bytes.begin() + 87408, bytes.begin() + 87412), "ABCD");
  EXPECT_NE(std::string(bytes.begin() + 382748, bytes.begin() + 382752), "KOEI");  // filler
  // The filler does not depend on the size: bytes 8 up to the first marker match the default file.
  // Bytes 0 to 7 are skipped because byte 7 is overridden.
  EXPECT_TRUE(std::equal(bytes.begin() + 8, bytes.begin() + 87408, plain.begin() + 8));  // same filler
  EXPECT_EQ(bytes[7], 1);
  EXPECT_EQ(bytes[394964], 8);   // a byte override wins over position 3
  EXPECT_EQ(bytes[394048], 255);  // position 9 keeps its default
  // Neither marker is "KOEI": the first is "ABCD", and the empty second one leaves filler in its
  // place.
  EXPECT_EQ(CountMarkers(bytes), 0u);

  // Overrides that cannot land write nothing.
  const std::string refused = dir / "refused.exe";
  // Position 24 is past the last patch point.
  EXPECT_FALSE(GameFileMaker::WriteGameFile(refused, {.Positions = {{24, 1}}}));
  // Offset 100 is one past the end of a 100-byte file.
  EXPECT_FALSE(GameFileMaker::WriteGameFile(refused, {.Size = 100, .Bytes = {{100, 1}}}));
  // Position 4 lies at 667895, past the end of a 500000-byte file.
  EXPECT_FALSE(GameFileMaker::WriteGameFile(refused, {.Size = 500000, .Positions = {{4, 1}}}));
  EXPECT_FALSE(std::filesystem::exists(refused));
}

int RunCommand(const std::string& arguments) {
  // Runs the command through the shell with its error output discarded. Returns its exit status,
  // or -1 when it did not exit normally.
  const int status = std::system((std::string(MAKE_GAME_FILE) + " " + arguments + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MakeGameFileCommand, WritesWhatTheLibraryWritesAndRejectsBadArguments) {
  TempDir dir;
  const std::string path = dir / "Main.exe";
  // Sizes and values are accepted in both hexadecimal and decimal.
  ASSERT_EQ(RunCommand(path + " --size 0x100000 --position 23=126 --byte 325957=155 --byte 8=0x7f"
                       " --first-marker koei"), 0);
  const GameFileLayout layout{.Size = 0x100000, .FirstMarker = "koei", .Positions = {{23, 126}},
                          .Bytes = {{325957, 155}, {8, 0x7F}}};
  std::vector<std::uint8_t> expected;
  ASSERT_TRUE(GameFileMaker::MakeGameFileBytes(layout, expected));
  // The command's file must match, byte for byte, what the library makes from the same layout.
  EXPECT_EQ(Contents(path), expected);

  const std::string bad = dir / "bad.exe";
  EXPECT_EQ(RunCommand(""), 2);
  EXPECT_EQ(RunCommand("--size 10 " + bad), 2);
  // Each of these refusals exits with status 2: a position outside 1 to 23, a value above 255, a
  // missing value, malformed sizes, an unknown option, or an offset that cannot land.
  for (const char* arguments : {"--position 0=1", "--position 24=1", "--byte 5=256", "--byte 5", "--size",
                                "--size 12x", "--size -1", "--colour red", "--byte 900000=1"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(RunCommand(bad + " " + arguments), 2);
  }
  // No refused run leaves a file behind.
  EXPECT_FALSE(std::filesystem::exists(bad));
}

}  // namespace
