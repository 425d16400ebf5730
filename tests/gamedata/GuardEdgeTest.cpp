// The guard of a change at its edges: after a failed change the next one
// still compares every byte it writes; the file-size limit exactly at the
// highest byte a change writes; a backup that is the game itself.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "GameDataTestSupport.h"
#include "FileServices.h"

namespace {

using namespace GameDataTest;

bool PokeByte(const std::string& path, std::uint32_t offset, std::uint8_t value) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::pwrite(fd, &value, 1, offset) == 1;
  return ::close(fd) == 0 && written;
}

// Sets a fault plan for the scope.
struct Planned {
  explicit Planned(const xData::FileIo::FaultPlan& plan) { xData::FileIo::SetFaultPlan(&plan); }
  ~Planned() { xData::FileIo::SetFaultPlan(nullptr); }
};

xData::ParameterTable EveryByteChanged() {
  xData::ParameterTable table = xData::DefaultTable;
  for (xData::PatchPoint& point : table) point.Value ^= 0x5A;
  return table;
}

// A save fails at its k-th write; another program then changes a patch byte
// (one the failed save had written, one it had not, and the byte after the
// failure); the next save must see it and write nothing. Without that
// change, the next save goes through.
TEST(AfterAFailedChange, TheNextStillComparesEveryByte) {
  for (int failAt = 1; failAt <= 16; failAt += 5) {
    for (const bool poked : {true, false}) {
      SCOPED_TRACE("write " + std::to_string(failAt) + (poked ? ", then another program" : ", alone"));
      TempDir dir;
      const std::string path = MakeFile(dir);
      ASSERT_TRUE(xData::CheckGameFile(path));
      xData::InitDefaults();
      ASSERT_TRUE(xData::LoadTable(path, xData::CurrentTable));
      const xData::ParameterTable changed = EveryByteChanged();
      {
        xData::FileIo::FaultPlan plan;
        plan.FailWrite = failAt;
        Planned faults(plan);
        EXPECT_FALSE(xData::SaveTable(path, changed));
      }
      if (poked) {
        // Position 12 (Vardoc's war power) to a value neither old nor new.
        ASSERT_TRUE(PokeByte(path, At(xData::DefaultTable, xData::VardocWarPower).Offset, 0xEE));
      }
      const std::vector<std::uint8_t> before = Contents(path);
      const bool saved = xData::SaveTable(path, changed);
      EXPECT_EQ(saved, !poked);
      if (poked) {
        EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
        EXPECT_EQ(Contents(path), before);
      }
    }
  }
}

// The same for the correction: after it failed part-way, a change of one of
// its bytes by another program stops the next one.
TEST(AfterAFailedChange, TheCorrectionStillComparesItsBytes) {
  TempDir dir;
  const std::string path = MakeFile(dir);
  ASSERT_TRUE(xData::CheckGameFile(path));
  {
    xData::FileIo::FaultPlan plan;
    plan.FailWrite = 2;
    Planned faults(plan);
    EXPECT_FALSE(xData::ApplyCorrection(path));
  }
  ASSERT_TRUE(PokeByte(path, xData::CorrectionBytes[9].Offset, 0x01));
  const std::vector<std::uint8_t> before = Contents(path);
  EXPECT_FALSE(xData::ApplyCorrection(path));
  EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
  EXPECT_EQ(Contents(path), before);
}

// A file-size limit of exactly the highest offset written + 1 lets a save
// and a save with the correction (as an import writes) through; one byte
// lower refuses both before any write, naming the limit.
TEST(FileSizeLimit, AtTheHighestOffsetPlusOneAndOneLower) {
  std::uint64_t end = 0;
  for (const auto& row : xData::PatchPointTable) end = std::max<std::uint64_t>(end, row.Offset + 1ULL);
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
  rlimit original{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &original), 0);
  for (const std::uint64_t limit : {end, end - 1}) {
    for (const bool withCorrection : {false, true}) {
      SCOPED_TRACE("limit " + std::to_string(limit) + (withCorrection ? ", with the correction" : ""));
      TempDir dir;
      const std::string path = MakeFile(dir);
      ASSERT_TRUE(xData::CheckGameFile(path));
      xData::InitDefaults();
      ASSERT_TRUE(xData::LoadTable(path, xData::CurrentTable));
      const std::vector<std::uint8_t> contents = Contents(path);
      xData::CorrectionState state{};
      for (std::size_t i = 0; i < 3; ++i) state[i] = xData::CorrectionStateA[i];
      for (std::size_t i = 0; i < xData::CorrectionBytes.size(); ++i) state[3 + i] = xData::CorrectionBytes[i].Value;
      rlimit lowered = original;
      lowered.rlim_cur = limit;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
      const std::string problem = xData::SizeLimitProblem();
      const bool written = withCorrection ? xData::WriteTableAndCorrection(path, EveryByteChanged(), state)
                                          : xData::SaveTable(path, EveryByteChanged());
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &original), 0);
      EXPECT_EQ(written, limit == end);
      EXPECT_EQ(problem.empty(), limit == end) << problem;
      if (limit != end) {
        EXPECT_EQ(xData::LastWriteReport().Why, "file-size limit: offset " + std::to_string(end - 1) + " cannot be written");
        EXPECT_EQ(Contents(path), contents);
      }
    }
  }
  ::sigaction(SIGXFSZ, &before, nullptr);
}

// Main.exe.bak that is the game itself, by a hard or a symbolic link: no
// backup, foreseen and reported, and no copy of the game to read.
TEST(Backup, TheGameItselfUnderTheBackupsNameIsNone) {
  for (const bool hard : {true, false}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    TempDir dir;
    const std::string path = MakeFile(dir);
    const std::string backup = path + ".bak";
    ASSERT_EQ(hard ? ::link(path.c_str(), backup.c_str()) : ::symlink("Main.exe", backup.c_str()), 0);
    ASSERT_TRUE(xData::CheckGameFile(path));
    EXPECT_TRUE(xData::NoBackupForeseen(path));
    xData::ParameterTable table = xData::DefaultTable;
    xData::CorrectionState state{};
    EXPECT_FALSE(xData::ReadGameCopy(backup, table, state));
    xData::InitDefaults();
    At(xData::CurrentTable, xData::RulerMayBeStrategist).Value = 0;
    EXPECT_TRUE(xData::SaveTable(path, xData::CurrentTable));
    EXPECT_TRUE(xData::LastWriteReport().NoBackup);
  }
  // A real copy is a backup.
  TempDir dir;
  const std::string path = MakeFile(dir);
  MakeFile(dir, {}, "Main.exe.bak");
  ASSERT_TRUE(xData::CheckGameFile(path));
  EXPECT_FALSE(xData::NoBackupForeseen(path));
  xData::ParameterTable table = xData::DefaultTable;
  xData::CorrectionState state{};
  EXPECT_TRUE(xData::ReadGameCopy(path + ".bak", table, state));
}

// A file system that gives the inode number a deleted file freed to the
// next new file, without inode generations, and a run that could not hold
// the file open: the new Main.exe has the old one's device and number, and
// only its birth time tells it apart. It is not written; the very file,
// under the same conditions, is.
TEST(Identity, WithoutAGenerationANewFileOnTheFreedNumberIsRefused) {
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "a new file at the name" : "the same file");
    TempDir dir;
    const std::string path = MakeFile(dir);
    xData::FileIo::FaultPlan plan;
    plan.NoHold = true;
    plan.NoGeneration = true;
    plan.SameIndex = 4242;
    Planned faults(plan);
    ASSERT_TRUE(xData::CheckGameFile(path));
    if (replaced) {
      ASSERT_EQ(::unlink(path.c_str()), 0);
      MakeFile(dir);
    }
    const std::vector<std::uint8_t> before = Contents(path);
    xData::InitDefaults();
    EXPECT_EQ(xData::SaveTable(path, EveryByteChanged()), !replaced);
    if (replaced) {
      EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
      EXPECT_EQ(Contents(path), before);
    }
  }
}

}  // namespace
