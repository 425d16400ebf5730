// The game file on Windows: an existing file opened shared, never created or
// extended, refused for writing when it carries the read-only attribute or is
// not the known release any more, backed up once before its first change,
// and its timestamps put back after a save.
#include <algorithm>

#include "GameFileMaker.h"
#include "WinTestSupport.h"
#include "xData.h"
#include "FileServices.h"

namespace {

using namespace WinTest;
using xData::FileIo::Access;
using xData::FileIo::Handle;

class GameFileWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = dir_ / "Main.exe";
    ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
  }
  // Gives the game file known times, each with a fraction of a second.
  Times GiveKnownTimes() {
    Times original;
    original.Creation = Utc(2003, 5, 6, 7, 8, 9, 0);
    original.LastAccess = Utc(2004, 5, 6, 7, 8, 11, 250);
    original.LastWrite = Utc(2005, 5, 6, 7, 8, 13, 500);
    WriteTimes(game_, original);
    return original;
  }
  TempDir dir_;
  std::string game_;
};

TEST_F(GameFileWin32, OpensOnlyExistingFiles) {
  int ran = 0;
  const auto work = [&ran](Handle) noexcept {
    ++ran;
    return true;
  };
  EXPECT_FALSE(xData::FileIo::WithExistingFile(dir_ / "missing.exe", Access::ReadWrite, work));
  EXPECT_FALSE(xUnit::FileExists(dir_ / "missing.exe")) << "the open created the file";
  ASSERT_TRUE(CreateDirectoryA((dir_ / "sub").c_str(), nullptr));
  EXPECT_FALSE(xData::FileIo::WithExistingFile(dir_ / "sub", Access::ReadOnly, work));
  // A device opens like a file but is none.
  EXPECT_FALSE(xData::FileIo::WithExistingFile("NUL", Access::ReadOnly, work));
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(xData::FileIo::WithExistingFile(game_, Access::ReadWrite, work));
  EXPECT_EQ(ran, 1);
}

TEST_F(GameFileWin32, ReadOnlyAttributeRefusesWritingBeforeAnythingRuns) {
  ASSERT_TRUE(SetFileAttributesA(game_.c_str(), FILE_ATTRIBUTE_READONLY));
  bool ran = false;
  EXPECT_FALSE(xData::FileIo::WithExistingFile(game_, Access::ReadWrite, [&ran](Handle) noexcept { return ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(xData::FileIo::WithExistingFile(game_, Access::ReadOnly, [](Handle) noexcept { return true; }));

  // The whole save is refused and the file keeps every byte.
  const std::vector<unsigned char> before = ReadWholeFile(game_);
  xData::InitDefaults();
  xData::ParameterTable table = xData::DefaultTable;
  xData::At(table, xData::RulerMayBeStrategist).Value = 0;
  EXPECT_TRUE(xData::CheckGameFile(game_));
  EXPECT_FALSE(xData::SaveTable(game_, table));
  EXPECT_FALSE(xData::ApplyCorrection(game_));
  EXPECT_EQ(ReadWholeFile(game_), before);
}

// Others may keep the file open for reading and writing meanwhile; a program
// that holds it without sharing keeps the adjustor out. (Tried first: once
// checked, the file is held open by this run, and such a program could not
// open it at all.)
TEST_F(GameFileWin32, OpensSharedWithOtherPrograms) {
  const HANDLE exclusive =
      CreateFileA(game_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(xData::CheckGameFile(game_));
  CloseHandle(exclusive);

  const HANDLE shared = CreateFileA(game_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(shared, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(xData::CheckGameFile(game_));
  EXPECT_TRUE(xData::FileIo::WithExistingFile(game_, Access::ReadWrite, [](Handle) noexcept { return true; }));
  CloseHandle(shared);
}

TEST_F(GameFileWin32, ReadsAndWritesStayInsideTheFile) {
  const std::vector<unsigned char> before = ReadWholeFile(game_);
  EXPECT_TRUE(xData::FileIo::WithExistingFile(game_, Access::ReadWrite, [](Handle file) noexcept {
    std::uint64_t size = 0;
    EXPECT_TRUE(xData::FileIo::GetSize(file, size));
    EXPECT_EQ(size, GameFileMaker::ReleaseSize);
    unsigned char bytes[4] = {};
    EXPECT_TRUE(xData::FileIo::ReadAt(file, GameFileMaker::FirstMarkerOffset, bytes, 4));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "KOEI");
    EXPECT_TRUE(xData::FileIo::ReadAt(file, size - 4, bytes, 4));
    EXPECT_FALSE(xData::FileIo::ReadAt(file, size - 3, bytes, 4));
    // A write reaching past the end is refused whole.
    EXPECT_FALSE(xData::FileIo::WriteAt(file, size - 3, "abcd", 4));
    EXPECT_FALSE(xData::FileIo::WriteAt(file, size + 10, "a", 1));
    return true;
  }));
  EXPECT_EQ(ReadWholeFile(game_), before);
}

TEST_F(GameFileWin32, CloseFollowsAFailedWork) {
  EXPECT_FALSE(xData::FileIo::WithExistingFile(game_, Access::ReadWrite, [](Handle) noexcept { return false; }));
  // An open handle without delete sharing would keep the file from going.
  EXPECT_TRUE(DeleteFileA(game_.c_str()));
}

TEST_F(GameFileWin32, SaveWritesTheTableAndPutsTheTimesBack) {
  const Times original = GiveKnownTimes();

  ASSERT_TRUE(xData::CheckGameFile(game_));
  xData::InitDefaults();
  ASSERT_TRUE(xData::LoadTable(game_, xData::CurrentTable));
  xData::ParameterTable table = xData::CurrentTable;
  xData::At(table, xData::RulerMayBeStrategist).Value = 0;
  xData::At(table, xData::FormationChance).Value = 95;
  ASSERT_TRUE(xData::SaveTable(game_, table));

  // The times first: reading the bytes may move the last-access time.
  const Times after = ReadTimes(game_);
  EXPECT_EQ(Ticks(after.LastWrite), EvenSecond(original.LastWrite));
  EXPECT_EQ(Ticks(after.LastAccess), EvenSecond(original.LastAccess));
  if (!RunsOnWine()) {
  EXPECT_EQ(Ticks(after.Creation), EvenSecond(original.Creation));
  }

  const std::vector<unsigned char> bytes = ReadWholeFile(game_);
  ASSERT_EQ(bytes.size(), GameFileMaker::ReleaseSize);
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    EXPECT_EQ(bytes[xData::At(table, position).Offset], xData::At(table, position).Value) << position;
  }
}

bool SaveOne(const std::string& path) {
  xData::InitDefaults();
  xData::ParameterTable table = xData::DefaultTable;
  xData::At(table, xData::RulerMayBeStrategist).Value = 0;
  return xData::SaveTable(path, table);
}

// A file that is no longer the known release gets nothing written and no
// backup; once the game file is back in place as it was (the same file), the
// save and the correction succeed. Nothing at the path is a plain failure.
TEST_F(GameFileWin32, AFileChangedSinceTheCheckIsNotWritten) {
  struct Replacement {
    const char* Name;
    GameFileMaker::GameFileLayout Layout;
  };
  const Replacement replacements[] = {
      {"foreign file of the same size", {.FirstMarker = "MZ..", .SecondMarker = "PE.."}},
      {"truncated", {.Size = GameFileMaker::ReleaseSize - 1}},
      {"grown", {.Size = GameFileMaker::ReleaseSize + 1}},
      {"marker changed", {.SecondMarker = "KOEi"}},
  };
  ASSERT_TRUE(xData::CheckGameFile(game_));
  for (const Replacement& replacement : replacements) {
    SCOPED_TRACE(replacement.Name);
    ASSERT_TRUE(GameFileMaker::WriteGameFile(game_, replacement.Layout));
    const std::vector<unsigned char> before = ReadWholeFile(game_);
    EXPECT_FALSE(SaveOne(game_));
    EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
    EXPECT_FALSE(xData::ApplyCorrection(game_));
    EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
    EXPECT_EQ(ReadWholeFile(game_), before);
    EXPECT_EQ(GetFileAttributesA((game_ + ".bak").c_str()), INVALID_FILE_ATTRIBUTES);
  }
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));  // in place
  EXPECT_TRUE(SaveOne(game_));
  EXPECT_TRUE(xData::ApplyCorrection(game_));

  const std::string elsewhere = dir_ / "elsewhere";
  ASSERT_TRUE(MoveFileA(game_.c_str(), elsewhere.c_str()));
  EXPECT_FALSE(SaveOne(game_));
  EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::Failed);
  ASSERT_TRUE(CreateDirectoryA(game_.c_str(), nullptr));
  EXPECT_FALSE(xData::ApplyCorrection(game_));
  ASSERT_TRUE(RemoveDirectoryA(game_.c_str()));
  ASSERT_TRUE(MoveFileA(elsewhere.c_str(), game_.c_str()));
  EXPECT_TRUE(SaveOne(game_));
}

// Another game file moved into place, one that passes every other test, is
// not the same file (volume and file index): nothing is written into it. The
// run holds the checked file open, sharing its deletion, so another program
// may rename it away (Windows refuses only a move over a file open anywhere).
// A new check, as a new run makes, accepts the new one.
TEST_F(GameFileWin32, AnotherGameFileMovedIntoPlaceIsNotWritten) {
  ASSERT_TRUE(xData::CheckGameFile(game_));
  const std::string other = dir_ / "Other.exe";
  const std::string away = dir_ / "Away.exe";
  ASSERT_TRUE(GameFileMaker::WriteGameFile(other));
  ASSERT_TRUE(MoveFileA(game_.c_str(), away.c_str()));
  ASSERT_TRUE(MoveFileA(other.c_str(), game_.c_str()));
  const std::vector<unsigned char> before = ReadWholeFile(game_);
  EXPECT_FALSE(SaveOne(game_));
  EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
  EXPECT_FALSE(xData::ApplyCorrection(game_));
  EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
  EXPECT_EQ(ReadWholeFile(game_), before);
  EXPECT_EQ(GetFileAttributesA((game_ + ".bak").c_str()), INVALID_FILE_ATTRIBUTES);

  ASSERT_TRUE(xData::CheckGameFile(game_));
  EXPECT_TRUE(SaveOne(game_));
}

// A patch byte or a toggle byte changed in place since this run knew it is
// not overwritten.
TEST_F(GameFileWin32, BytesChangedInPlaceAreNotOverwritten) {
  ASSERT_TRUE(xData::CheckGameFile(game_));
  xData::InitDefaults();
  ASSERT_TRUE(xData::LoadTable(game_, xData::CurrentTable));
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_, {.Positions = {{xData::RulerSurrendersByte1, 0x42}}}));
  const std::vector<unsigned char> changed = ReadWholeFile(game_);
  EXPECT_FALSE(xData::SaveTable(game_, xData::DefaultTable));
  EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
  EXPECT_EQ(ReadWholeFile(game_), changed);

  ASSERT_TRUE(GameFileMaker::WriteGameFile(
      game_, {.Positions = {{xData::RulerSurrendersByte1, 0x42}}, .Bytes = {{xData::CorrectionToggleOffset + 2, 0x13}}}));
  const std::vector<unsigned char> toggled = ReadWholeFile(game_);
  EXPECT_FALSE(xData::ApplyCorrection(game_));
  EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
  EXPECT_EQ(ReadWholeFile(game_), toggled);
}

// While another handle holds a lock on the file, exclusive or shared (a
// reader that wants the file whole while it reads), a change waits about a
// second and fails, writing nothing; once the lock is gone it succeeds.
TEST_F(GameFileWin32, ALockHeldByAnotherHandleKeepsAChangeOut) {
  for (const DWORD kind : {static_cast<DWORD>(LOCKFILE_EXCLUSIVE_LOCK), static_cast<DWORD>(0)}) {
    SCOPED_TRACE(kind != 0 ? "exclusive" : "shared");
    ASSERT_TRUE(GameFileMaker::WriteGameFile(game_));
    ASSERT_TRUE(xData::CheckGameFile(game_));
    const HANDLE other = CreateFileA(game_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED whole{};
    ASSERT_TRUE(LockFileEx(other, kind, 0, MAXDWORD, MAXDWORD, &whole));
    const std::vector<unsigned char> locked = ReadWholeFile(game_);
    EXPECT_FALSE(SaveOne(game_));
    EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
    EXPECT_EQ(ReadWholeFile(game_), locked);
    OVERLAPPED again{};
    UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &again);
    CloseHandle(other);
    const std::vector<unsigned char> before = ReadWholeFile(game_);
    EXPECT_TRUE(SaveOne(game_));
    EXPECT_NE(ReadWholeFile(game_), before);
  }
}

// A file's identity is its volume serial number and file id, the same for
// every handle on it whatever path leads there, and different for another
// file in the same folder.
TEST_F(GameFileWin32, TheIdentityNamesTheFileWhateverTheHandle) {
  xData::FileIo::FileIdentity first{};
  xData::FileIo::FileIdentity again{};
  xData::FileIo::FileIdentity other{};
  ASSERT_TRUE(xData::FileIo::WithExistingFile(game_, Access::ReadOnly, [&first](Handle file) noexcept {
    return xData::FileIo::GetIdentity(file, first);
  }));
  ASSERT_TRUE(xData::FileIo::GetIdentityAt(game_, again));
  const std::string second = dir_ / "Other.exe";
  ASSERT_TRUE(GameFileMaker::WriteGameFile(second));
  ASSERT_TRUE(xData::FileIo::GetIdentityAt(second, other));
  EXPECT_TRUE(first == again);
  EXPECT_FALSE(first == other);
  EXPECT_EQ(first.Volume, other.Volume);
  EXPECT_NE(first.Index | first.IndexHigh, 0u);
}

// The first change copies the file, bytes and times, to Main.exe.bak; later
// changes, in this run or a later one, never touch it again.
TEST_F(GameFileWin32, TheFirstChangeLeavesABackupThatIsNeverOverwritten) {
  const Times original = GiveKnownTimes();
  const std::vector<unsigned char> before = ReadWholeFile(game_);
  // The times the check captures: reading may have moved the access time.
  const Times current = ReadTimes(game_);
  ASSERT_TRUE(xData::CheckGameFile(game_));

  ASSERT_TRUE(SaveOne(game_));
  const std::string backup = game_ + ".bak";
  const Times made = ReadTimes(backup);
  EXPECT_EQ(Ticks(made.LastWrite), Ticks(original.LastWrite));
  EXPECT_EQ(Ticks(made.LastAccess), Ticks(current.LastAccess));
  EXPECT_EQ(ReadWholeFile(backup), before);

  ASSERT_TRUE(xData::ApplyCorrection(game_));
  ASSERT_TRUE(xData::CheckGameFile(game_));
  ASSERT_TRUE(SaveOne(game_));
  EXPECT_NE(ReadWholeFile(game_), before);
  EXPECT_EQ(ReadWholeFile(backup), before);
  EXPECT_EQ(Ticks(ReadTimes(backup).LastWrite), Ticks(original.LastWrite));

  // Only the game file and its backup: no temporary file is left.
  WIN32_FIND_DATAA entry{};
  const HANDLE search = FindFirstFileA((dir_ / "*").c_str(), &entry);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::string> names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Main.exe", "Main.exe.bak"}));
}

// The backup is written under the one name Main.exe.bak.tmp; a file of that
// name that a killed run left behind is replaced and gone afterwards.
TEST_F(GameFileWin32, ALeftoverTemporaryIsReplaced) {
  const std::vector<unsigned char> before = ReadWholeFile(game_);
  ASSERT_TRUE(GameFileMaker::WriteGameFile(game_ + ".bak.tmp", {.Size = 77}));
  ASSERT_TRUE(xData::CheckGameFile(game_));
  ASSERT_TRUE(SaveOne(game_));
  EXPECT_EQ(ReadWholeFile(game_ + ".bak"), before);
  EXPECT_EQ(GetFileAttributesA((game_ + ".bak.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A directory at the backup's name is an existing backup: left alone, and
// the save goes on.
TEST_F(GameFileWin32, ADirectoryAtTheBackupsNameIsLeftAlone) {
  const std::string backup = game_ + ".bak";
  ASSERT_TRUE(CreateDirectoryA(backup.c_str(), nullptr));
  ASSERT_TRUE(xData::CheckGameFile(game_));
  EXPECT_TRUE(SaveOne(game_));
  const DWORD attributes = GetFileAttributesA(backup.c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

}  // namespace
