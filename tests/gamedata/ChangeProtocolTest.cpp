// Changing the player's only copy of the game safely: the open file is
// checked again before anything is written, the first change leaves a
// backup, signals cannot cut a change in half, and the times put back are the
// captured instants even when the UTC offset changes in between.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "GameDataTestSupport.h"
#include "FileServices.h"

namespace {

using namespace GameDataTest;
using GameFileMaker::GameFileLayout;

// The names in a directory, "." and ".." left out.
std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

bool SameInstant(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Moments with odd seconds and nanoseconds, so that an exact copy of a time
// shows apart from a restored (even-second) one.
const timespec Written{1615000001, 123456789};   // 2021-03-06
const timespec Accessed{1616000003, 987654321};  // 2021-03-17

using Change = std::function<bool(const std::string&)>;

bool Save(const std::string& path) {
  xData::InitDefaults();
  At(xData::CurrentTable, xData::RulerMayBeStrategist).Value = 0;  // differs from the default in the file
  return xData::SaveTable(path, xData::CurrentTable);
}

bool Correct(const std::string& path) { return xData::ApplyCorrection(path); }

struct NamedChange {
  const char* Name;
  Change Run;
};
const NamedChange Changes[] = {{"save", Save}, {"correction", Correct}};

// Writes one byte in place, as another program changing the file would.
bool PokeByte(const std::string& path, std::uint32_t offset, std::uint8_t value) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::pwrite(fd, &value, 1, offset) == 1;
  return ::close(fd) == 0 && written;
}

// ---------------------------------------------------------------------------
// The file changed under the program

struct Replacement {
  const char* Name;
  // Puts something else at path; false when the test could not do so.
  std::function<bool(const std::string&)> Apply;
};

bool WriteLayout(const std::string& path, const GameFileLayout& layout) {
  return GameFileMaker::WriteGameFile(path, layout);
}

const Replacement Replacements[] = {
    {"a same-size file that is not the game",
     [](const std::string& p) { return WriteLayout(p, {.FirstMarker = "MZ..", .SecondMarker = "PE.."}); }},
    {"the game cut by one byte", [](const std::string& p) { return WriteLayout(p, {.Size = xData::GameFileSize - 1}); }},
    {"the game grown by one byte",
     [](const std::string& p) { return WriteLayout(p, {.Size = xData::GameFileSize + 1}); }},
    {"the first marker changed", [](const std::string& p) { return WriteLayout(p, {.FirstMarker = "KOEi"}); }},
    {"the second marker changed", [](const std::string& p) { return WriteLayout(p, {.SecondMarker = "koei"}); }},
    {"the file removed", [](const std::string& p) { return ::unlink(p.c_str()) == 0; }},
    {"a directory in its place",
     [](const std::string& p) { return ::unlink(p.c_str()) == 0 && ::mkdir(p.c_str(), 0755) == 0; }},
};

// Nothing is written into what is at the path now, its times stay, no backup
// is made; once the very file checked is back in place, as it was, the same
// change succeeds. The file is kept alive under a second name meanwhile, so
// that no new file can be given its identity.
TEST(ChangedUnderTheProgram, NothingIsWrittenAndARetryAfterRestoringSucceeds) {
  for (const NamedChange& change : Changes) {
    for (const Replacement& replacement : Replacements) {
      SCOPED_TRACE(std::string(change.Name) + " after " + replacement.Name);
      TempDir dir;
      const std::string path = MakeFile(dir);
      const std::string kept = dir / "kept";
      ASSERT_EQ(::link(path.c_str(), kept.c_str()), 0);
      ASSERT_TRUE(xData::CheckGameFile(path));
      ASSERT_TRUE(replacement.Apply(path));
      struct stat replaced {};
      const bool isFile = ::stat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
      std::vector<std::uint8_t> before;
      if (isFile) {
        ASSERT_TRUE(SetTimes(path, Accessed, Written));
        before = Contents(path);
      }

      EXPECT_FALSE(change.Run(path));
      // A file still there, opened and found changed, is another program's
      // doing; nothing to open is a plain failure.
      EXPECT_EQ(xData::LastWriteOutcome(),
                isFile ? xData::WriteOutcome::ChangedElsewhere : xData::WriteOutcome::Failed);
      if (isFile) {
        EXPECT_EQ(Contents(path), before);
        const struct stat status = StatOf(path);
        EXPECT_TRUE(SameInstant(status.st_mtim, Written));
      }
      EXPECT_FALSE(std::filesystem::exists(path + ".bak"));

      if (isFile) {
        ASSERT_TRUE(GameFileMaker::WriteGameFile(path));  // in place: the same file, as it was
      } else {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        ASSERT_EQ(::link(kept.c_str(), path.c_str()), 0);
      }
      EXPECT_TRUE(change.Run(path));
      EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::Written);
    }
  }
}

// Another file put in place of the one checked, a game-shaped one that
// passes every other test, is not written: not through a link that now
// leads elsewhere, not after a rename over it. Neither file changes and no
// backup is made.
TEST(ChangedUnderTheProgram, AnotherGameFileInItsPlaceIsNotWritten) {
  struct Swap {
    const char* Name;
    std::function<bool(const std::string& path, const std::string& other)> Apply;
  };
  const Swap swaps[] = {
      {"a link to another game file",
       [](const std::string& p, const std::string& o) {
         return ::unlink(p.c_str()) == 0 && ::symlink(o.c_str(), p.c_str()) == 0;
       }},
      {"another game file renamed over it",
       [](const std::string& p, const std::string& o) { return ::rename(o.c_str(), p.c_str()) == 0; }},
  };
  for (const NamedChange& change : Changes) {
    for (const Swap& swap : swaps) {
      SCOPED_TRACE(std::string(change.Name) + " after " + swap.Name);
      TempDir dir;
      const std::string path = MakeFile(dir);
      const std::string kept = dir / "kept";
      ASSERT_EQ(::link(path.c_str(), kept.c_str()), 0);
      const std::string other = MakeFile(dir, {}, "Other.exe");
      ASSERT_TRUE(xData::CheckGameFile(path));
      xData::InitDefaults();
      ASSERT_TRUE(xData::LoadTable(path, xData::CurrentTable));
      const std::vector<std::uint8_t> original = Contents(path);
      ASSERT_TRUE(swap.Apply(path, other));

      EXPECT_FALSE(change.Run(path));
      EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
      EXPECT_EQ(Contents(path), original);
      EXPECT_EQ(Contents(kept), original);
      EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    }
  }
}

// A link that already led to the game file at start-up is that file: the
// change goes through it.
TEST(ChangedUnderTheProgram, ALinkThatWasThereAtStartUpIsWrittenThrough) {
  TempDir dir;
  const std::string target = MakeFile(dir, {}, "Real.exe");
  const std::string path = dir / "Main.exe";
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  ASSERT_TRUE(xData::CheckGameFile(path));
  xData::InitDefaults();
  ASSERT_TRUE(xData::LoadTable(path, xData::CurrentTable));
  EXPECT_TRUE(Save(path));
  EXPECT_EQ(Contents(target)[At(xData::DefaultTable, xData::RulerMayBeStrategist).Offset], 0);
}

// A byte changed in place by another program after it was loaded (or after
// this run's own last change) is not overwritten: the change writes nothing.
// Its own writes are what the run knows afterwards, so a change after a
// change of its own goes through.
TEST(ChangedUnderTheProgram, BytesChangedInPlaceSinceTheyWereKnownAreNotOverwritten) {
  struct Case {
    const char* Name;
    const NamedChange* First;  // an own change made before the foreign one, or none
    const NamedChange& Then;
    std::uint32_t ForeignOffset;
  };
  xData::InitDefaults();
  const std::uint32_t patchByte = At(xData::DefaultTable, xData::RulerSurrendersByte1).Offset;
  const std::uint32_t toggleByte = xData::CorrectionToggleOffset + 1;
  const std::uint32_t tenBytes = xData::CorrectionBytes[5].Offset;
  const Case cases[] = {
      {"a patch byte, then a save", nullptr, Changes[0], patchByte},
      {"a patch byte after an own save, then a save", &Changes[0], Changes[0], patchByte},
      {"a toggle byte, then the correction", nullptr, Changes[1], toggleByte},
      {"one of the ten bytes after an own correction, then the correction", &Changes[1], Changes[1], tenBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    const std::string path = MakeFile(dir);
    ASSERT_TRUE(xData::CheckGameFile(path));
    xData::InitDefaults();
    ASSERT_TRUE(xData::LoadTable(path, xData::CurrentTable));
    if (c.First != nullptr) {
      ASSERT_TRUE(c.First->Run(path));
      ASSERT_TRUE(c.First->Run(path)) << "a change after an own change";
    }
    std::vector<std::uint8_t> bytes = Contents(path);
    bytes[c.ForeignOffset] ^= 0x40;
    ASSERT_TRUE(PokeByte(path, c.ForeignOffset, bytes[c.ForeignOffset]));

    EXPECT_FALSE(c.Then.Run(path));
    EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
    EXPECT_EQ(Contents(path), bytes);
  }
}

// Main.exe deleted and a new game file made in its place, which the file
// system gave the freed inode number: the same device and inode, yet another
// file (its birth time or its generation tells). Nothing is written into it,
// also where the file system tells no generation and only the birth time is
// left. While the run holds the file open the number cannot be given away,
// so the run is kept from holding it here. Where the file system hands out no
// freed number again (a tmpfs), the case cannot be made and the test says so.
TEST(ChangedUnderTheProgram, ANewFileOnTheFreedInodeNumberIsNotWritten) {
  for (const bool generation : {true, false}) {
  for (const NamedChange& change : Changes) {
    SCOPED_TRACE(std::string(change.Name) + (generation ? "" : " without a generation number"));
    TempDir dir;
    // The file an earlier check holds is let go first, so that its freed
    // number is not the one the new files below take.
    EXPECT_FALSE(xData::CheckGameFile(dir / "nothing"));
    const std::string path = MakeFile(dir);
    xData::FileIo::FaultPlan plan;
    plan.NoHold = true;
    plan.NoGeneration = !generation;
    xData::FileIo::SetFaultPlan(&plan);
    struct PlanEnds {
      ~PlanEnds() { xData::FileIo::SetFaultPlan(nullptr); }
    } planEnds;
    ASSERT_TRUE(xData::CheckGameFile(path));
    const struct stat checked = StatOf(path);
    // ext4 gives a freed number to a new file once the deletion is on the
    // disk: empty files are made (and kept, so that each takes the next free
    // number) until one gets it, at most 300 a tenth of a second apart; that
    // one becomes the new Main.exe, written in place.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    bool reused = false;
    for (int attempt = 0; attempt < 300 && !reused; ++attempt) {
      const std::string spare = dir / ("spare" + std::to_string(attempt));
      const int fd = ::open(spare.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      struct stat made {};
      ASSERT_EQ(::fstat(fd, &made), 0);
      ::close(fd);
      reused = made.st_ino == checked.st_ino && made.st_dev == checked.st_dev;
      if (reused) {
        ASSERT_EQ(::rename(spare.c_str(), path.c_str()), 0);
        ASSERT_TRUE(GameFileMaker::WriteGameFile(path));
      } else {
        ::sync();
        ::usleep(100'000);
      }
    }
    if (!reused) GTEST_SKIP() << "this file system gave no freed inode number to a new file";
    const std::vector<std::uint8_t> before = Contents(path);

    EXPECT_FALSE(change.Run(path));
    EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
    EXPECT_EQ(Contents(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
  }
  }
}

// From its check on, the run holds the game file open for reading only (no
// descriptor of the run may write it), so that its inode stays its own.
TEST(ChangedUnderTheProgram, TheCheckedFileIsHeldOpenForReadingOnly) {
  TempDir dir;
  const std::string path = MakeFile(dir);
  const int before = OpenDescriptorCount();
  ASSERT_TRUE(xData::CheckGameFile(path));
  EXPECT_EQ(OpenDescriptorCount(), before + 1);
  const struct stat checked = StatOf(path);
  int holders = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    struct stat status {};
    if (::stat(entry.path().c_str(), &status) != 0 || status.st_ino != checked.st_ino || status.st_dev != checked.st_dev) {
      continue;
    }
    ++holders;
    const int flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFL);
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
  }
  EXPECT_EQ(holders, 1);
  // A second check lets the first file go.
  ASSERT_TRUE(xData::CheckGameFile(path));
  EXPECT_EQ(OpenDescriptorCount(), before + 1);
}

// The lock: while another open of the file holds it, a change waits about a
// second, then fails writing nothing; once the lock is given up it succeeds.
// A shared lock (a reader that wants the file whole while it reads) keeps the
// change out as well as an exclusive one.
TEST(ChangedUnderTheProgram, AFileLockedByAnotherWriterIsNotWritten) {
  for (const auto& [change, lock] : {std::pair{Changes[0], LOCK_EX}, std::pair{Changes[1], LOCK_EX},
                                     std::pair{Changes[0], LOCK_SH}, std::pair{Changes[1], LOCK_SH}}) {
    SCOPED_TRACE(std::string(change.Name) + (lock == LOCK_SH ? " against a shared lock" : " against an exclusive lock"));
    TempDir dir;
    const std::string path = MakeFile(dir);
    ASSERT_TRUE(xData::CheckGameFile(path));
    const std::vector<std::uint8_t> before = Contents(path);
    const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, lock), 0);

    EXPECT_FALSE(change.Run(path));
    EXPECT_EQ(xData::LastWriteOutcome(), xData::WriteOutcome::ChangedElsewhere);
    EXPECT_EQ(Contents(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));

    ::close(other);
    EXPECT_TRUE(change.Run(path));
  }
}

// ---------------------------------------------------------------------------
// The backup

TEST(Backup, HoldsTheFileBeforeTheFirstChangeWithItsTimesAndIsNeverOverwritten) {
  for (const NamedChange& first : Changes) {
    SCOPED_TRACE(first.Name);
    TempDir dir;
    const std::string path = MakeFile(dir, {.Positions = {{xData::RewardsKeepCommand, 0x11}}});
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(SetTimes(path, Accessed, Written));
    const std::vector<std::uint8_t> original = Contents(path);
    // The times as the check captures them, before its own reads: reading
    // the file (here) may have moved its access time since they were set.
    const struct stat current = StatOf(path);
    ASSERT_TRUE(xData::CheckGameFile(path));
    ASSERT_TRUE(SameInstant(current.st_mtim, Written));

    ASSERT_TRUE(first.Run(path));
    const std::string backup = path + ".bak";
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"Main.exe", "Main.exe.bak"}));
    // Stat before reading, which may move the access time.
    const struct stat made = StatOf(backup);
    EXPECT_EQ(Contents(backup), original);
    EXPECT_TRUE(SameInstant(made.st_mtim, Written));
    EXPECT_TRUE(SameInstant(made.st_atim, current.st_atim));
    EXPECT_EQ(made.st_mode & 07777, 0640u);

    // More changes in this run, and a later run (a new check) with its own
    // changes, leave the backup as it was made.
    ASSERT_TRUE(Save(path));
    ASSERT_TRUE(Correct(path));
    ASSERT_TRUE(xData::CheckGameFile(path));
    ASSERT_TRUE(Correct(path));
    ASSERT_TRUE(Save(path));
    EXPECT_NE(Contents(path), original);
    EXPECT_EQ(Contents(backup), original);
    const struct stat later = StatOf(backup);
    EXPECT_EQ(later.st_ino, made.st_ino);
    EXPECT_TRUE(SameInstant(later.st_mtim, Written));
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"Main.exe", "Main.exe.bak"}));
  }
}

// Whatever already holds the backup's name counts as the backup and stays as
// it is; the change goes on.
// Only a copy of the known release there is a backup --restore can use; with
// anything else the change is known beforehand to leave none, and says so.
TEST(Backup, AnythingAlreadyAtTheNameIsLeftAlone) {
  struct Existing {
    const char* Name;
    std::function<bool(const std::string& backup, const std::string& elsewhere)> Make;
    bool Usable = false;
  };
  const Existing cases[] = {
      {"an older backup",
       [](const std::string& b, const std::string&) { return GameFileMaker::WriteGameFile(b); }, true},
      {"a file of another size",
       [](const std::string& b, const std::string&) { return GameFileMaker::WriteGameFile(b, {.Size = 10}); }},
      {"a link to another file", [](const std::string& b, const std::string& e) {
         return GameFileMaker::WriteGameFile(e, {.Size = 10}) && ::symlink(e.c_str(), b.c_str()) == 0;
       }},
      {"a dangling link",
       [](const std::string& b, const std::string& e) { return ::symlink(e.c_str(), b.c_str()) == 0; }},
      {"a directory", [](const std::string& b, const std::string&) { return ::mkdir(b.c_str(), 0755) == 0; }},
      {"a FIFO", [](const std::string& b, const std::string&) { return ::mkfifo(b.c_str(), 0644) == 0; }},
  };
  for (const Existing& existing : cases) {
    SCOPED_TRACE(existing.Name);
    TempDir dir;
    const std::string path = MakeFile(dir);
    const std::string backup = path + ".bak";
    const std::string elsewhere = (dir / "elsewhere");
    ASSERT_TRUE(existing.Make(backup, elsewhere));
    struct stat before {};
    ASSERT_EQ(::lstat(backup.c_str(), &before), 0);
    const std::set<std::string> entries = Entries(dir.Path());
    std::vector<std::uint8_t> elsewhereBefore;
    if (::access(elsewhere.c_str(), F_OK) == 0) elsewhereBefore = Contents(elsewhere);

    ASSERT_TRUE(xData::CheckGameFile(path));
    EXPECT_EQ(xData::NoBackupForeseen(path), !existing.Usable);
    EXPECT_TRUE(Save(path));
    EXPECT_EQ(xData::LastWriteReport().NoBackup, !existing.Usable);

    struct stat after {};
    ASSERT_EQ(::lstat(backup.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    if (!elsewhereBefore.empty()) {
      EXPECT_EQ(Contents(elsewhere), elsewhereBefore);
    }
    EXPECT_EQ(Entries(dir.Path()), entries);
  }
}

// The backup is written under one fixed temporary name, Main.exe.bak.tmp. A
// file of that name that a killed run left behind is replaced, and gone
// afterwards; a link there is never followed: there is no backup then, the
// link and what it leads to stay as they are, and the save goes on.
TEST(Backup, ALeftoverTemporaryIsReplacedAndALinkThereIsNotFollowed) {
  TempDir dir;
  const std::string path = MakeFile(dir);
  const std::string temporary = path + ".bak.tmp";
  ASSERT_TRUE(GameFileMaker::WriteGameFile(temporary, {.Size = 77}));
  ASSERT_TRUE(xData::CheckGameFile(path));
  const std::vector<std::uint8_t> original = Contents(path);
  ASSERT_TRUE(Save(path));
  EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"Main.exe", "Main.exe.bak"}));
  EXPECT_EQ(Contents(path + ".bak"), original);

  TempDir linked;
  const std::string game = MakeFile(linked);
  const std::string elsewhere = linked / "elsewhere";
  ASSERT_TRUE(GameFileMaker::WriteGameFile(elsewhere, {.Size = 10}));
  const std::vector<std::uint8_t> elsewhereBefore = Contents(elsewhere);
  ASSERT_EQ(::symlink(elsewhere.c_str(), (game + ".bak.tmp").c_str()), 0);
  ASSERT_TRUE(xData::CheckGameFile(game));
  EXPECT_TRUE(Save(game));
  EXPECT_EQ(Contents(elsewhere), elsewhereBefore);
  EXPECT_EQ(Entries(linked.Path()), (std::set<std::string>{"Main.exe", "Main.exe.bak.tmp", "elsewhere"}));
  EXPECT_EQ(Contents(game)[At(xData::DefaultTable, xData::RulerMayBeStrategist).Offset], 0);
}

// Runs body in a child process and answers its exit code, or -1 when it did
// not exit normally. The child's own test failures are not seen here; the
// body reports through its exit code instead.
int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A save that is known beforehand to leave no backup, and reports that it
// left none: 0, or what went wrong (see the test below).
int SaveWithoutBackup(const std::string& path) {
  if (!xData::NoBackupForeseen(path)) return 3;
  if (!Save(path)) return 1;
  return xData::LastWriteReport().NoBackup ? 0 : 4;
}

// A directory the backup cannot be created in: the save goes on, and no file
// of the backup is left behind. Root writes into any directory, so as root
// the save runs in a child process as an unprivileged user.
TEST(Backup, AReadOnlyDirectoryGetsNoBackupAndTheSaveGoesOn) {
  TempDir dir;
  const std::string path = MakeFile(dir);
  ASSERT_TRUE(xData::CheckGameFile(path));
  xData::InitDefaults();
  int result = -1;
  if (::geteuid() == 0) {
    constexpr uid_t Nobody = 65534;
    ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);  // root's, not writable by others
    result = InChild([&] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) return 2;
      return SaveWithoutBackup(path);
    });
  } else {
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    result = SaveWithoutBackup(path);
    ::chmod(dir.Path().c_str(), 0755);
  }
  EXPECT_EQ(result, 0) << "1: the save failed, 2: could not become an unprivileged user, 3: no backup not foreseen, "
                          "4: no backup not reported";
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"Main.exe"});
  EXPECT_EQ(Contents(path)[At(xData::DefaultTable, xData::RulerMayBeStrategist).Offset], 0);
}

// A file the user may write but does not own: only its owner may set its
// times, so they stay those of the write, and the save still succeeds. Needs
// root, to give the file to one user and save as another.
TEST(TimesNotPutBack, OnAFileTheUserMayWriteButDoesNotOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to save as a user who does not own the file";
  TempDir dir;
  const std::string path = MakeFile(dir);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);  // root's, writable by everyone
  ASSERT_TRUE(SetTimes(path, Accessed, Written));
  // 0: saved; 1: the save failed; 2: could not become an unprivileged user.
  const int result = InChild([&] {
    constexpr uid_t Nobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) return 2;
    if (!xData::CheckGameFile(path)) return 1;
    return Save(path) ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
  xData::InitDefaults();
  EXPECT_EQ(Contents(path)[At(xData::DefaultTable, xData::RulerMayBeStrategist).Offset], 0);
  EXPECT_GT(StatOf(path).st_mtim.tv_sec, Written.tv_sec + 1) << "the times were put back after all";
}

// A disk too full for the copy: the save goes on and no partial backup is
// left. The small disk is a tmpfs mounted in a private mount namespace, which
// needs root (or the capability to make one). Its mounts are made private
// from "/" down first, so the tmpfs never shows in the machine's own
// namespace; where "/" is no mount point (a chroot) that cannot be done, and
// the test is skipped rather than mount anything that might leak out.
TEST(Backup, AFullDiskGetsNoBackupAndTheSaveGoesOn) {
  TempDir dir;
  const std::string mountPoint = (dir / "disk");
  ASSERT_EQ(::mkdir(mountPoint.c_str(), 0755), 0);
  // 0: saved, no backup, nothing else; 1-4: what went wrong; 77-79: why no
  // small disk could be had here.
  const int result = InChild([&] {
    if (::unshare(CLONE_NEWNS) != 0) return 77;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 78;
    if (::mount("adjustor-test", mountPoint.c_str(), "tmpfs", 0, "size=1200k") != 0) return 79;
    const std::string path = mountPoint + "/Main.exe";
    if (!GameFileMaker::WriteGameFile(path) || !xData::CheckGameFile(path)) return 1;
    if (!Save(path)) return 2;
    if (Entries(mountPoint) != std::set<std::string>{"Main.exe"}) return 3;
    std::vector<std::uint8_t> bytes;
    xData::InitDefaults();
    if (!GameFileMaker::ReadWholeFile(path, bytes) || bytes[At(xData::DefaultTable, xData::RulerMayBeStrategist).Offset] != 0) return 4;
    return 0;
  });
  if (result == 77) GTEST_SKIP() << "no private mount namespace for the small disk: needs root or CAP_SYS_ADMIN";
  if (result == 78) {
    GTEST_SKIP() << "\"/\" is no mount point here (a chroot?): its mounts cannot be made private, so no small "
                    "disk is mounted that could show outside the test";
  }
  if (result == 79) GTEST_SKIP() << "no tmpfs could be mounted in the private mount namespace";
  EXPECT_EQ(result, 0) << "1: no game file on the small disk, 2: the save failed, 3: a stray entry, "
                          "4: the bytes were not written";
}

// ---------------------------------------------------------------------------
// Signals held during a change

// Runs a child that holds a change, raises signal, reports "H" when it is
// still running, releases the hold and reports "R" if it is still running
// then; the release reports "G" where it would give the terminal back
// because the signal is about to end the run. Answers what it reported and
// how it ended.
struct HeldRun {
  std::string Seen;
  int Status = 0;
};
int heldRunReport = -1;
void SayGivenBack() {
  if (::write(heldRunReport, "G", 1) != 1) ::_exit(3);
}
HeldRun RaiseWhileHeld(int signal, bool handled = false) {
  HeldRun run;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return run;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    // A group of its own whose parent (this test) is in the same session:
    // never an orphaned group, in which the kernel drops a stop signal.
    ::setpgid(0, 0);
    // No core file from the signals whose default action dumps one.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // The C library refuses to set an action for the two signals it keeps
    // (32 and 33); they have their default.
    ::signal(signal, handled ? +[](int) {} : SIG_DFL);
    heldRunReport = pipeFds[1];
    xData::FileIo::HoldTermination();
    // Sent as another program sends it: the C library's raise would block
    // every signal around the sending, and its own mask, restored after,
    // leaves 32 and 33 out.
    ::syscall(SYS_tgkill, ::getpid(), ::gettid(), signal);
    if (::write(pipeFds[1], "H", 1) != 1) ::_exit(3);
    xData::FileIo::ReleaseTermination(SayGivenBack);
    if (::write(pipeFds[1], "R", 1) != 1) ::_exit(3);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  if (child < 0 || ::waitpid(child, &run.Status, WUNTRACED) != child) return run;
  if (WIFSTOPPED(run.Status)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  char byte = 0;
  while (::read(pipeFds[0], &byte, 1) == 1) run.Seen += byte;
  ::close(pipeFds[0]);
  return run;
}

// Every signal that can be blocked waits while a change is held, whether the
// run has a handler for it or not, the ones sent only with kill included (32
// and 33, which the C library's own mask leaves out, too), and acts as soon
// as it is released; one whose default action then ends the run has the
// terminal given back first.
TEST(TerminationHold, EverySignalWaitsUntilTheChangeIsComplete) {
  const int signals[] = {SIGHUP,  SIGTERM,  SIGINT,    SIGQUIT,   SIGTSTP,        SIGUSR1,        SIGUSR2,
                         SIGALRM, SIGVTALRM, SIGPROF,  SIGXCPU,   SIGPWR,         SIGIO,          SIGSTKFLT,
                         SIGABRT, SIGSYS,   SIGTRAP,   SIGSEGV,   SIGBUS,         32,             33,
                         SIGRTMIN, SIGRTMIN + 3, SIGRTMAX};
  for (int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    const HeldRun run = RaiseWhileHeld(signal);
    if (signal == SIGTSTP) {
      EXPECT_TRUE(WIFSTOPPED(run.Status));
      EXPECT_EQ(run.Seen, "H");
    } else {
      EXPECT_TRUE(WIFSIGNALED(run.Status) && WTERMSIG(run.Status) == signal) << run.Status;
      EXPECT_EQ(run.Seen, "HG");
    }
  }
}

// A signal that the run handles itself (the handler gives the terminal back)
// or whose default is harmless gets nothing given back on release.
TEST(TerminationHold, OnlyAnEndingDefaultActionGivesTheTerminalBackOnRelease) {
  for (const auto& [signal, handled] : {std::pair{SIGTERM, true}, std::pair{SIGRTMIN, true}, std::pair{SIGWINCH, false},
                                        std::pair{SIGURG, false}}) {
    SCOPED_TRACE(strsignal(signal));
    const HeldRun run = RaiseWhileHeld(signal, handled);
    EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0) << run.Status;
    EXPECT_EQ(run.Seen, "HR");
  }
}

// SIGXFSZ, which a file-size limit sends to a write past it, is ignored for
// the change, so that the write fails instead of ending the run; it does not
// wait to act on release either.
TEST(TerminationHold, AFileSizeSignalIsIgnoredForTheChange) {
  const HeldRun run = RaiseWhileHeld(SIGXFSZ);
  EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0) << run.Status;
  EXPECT_EQ(run.Seen, "HR");
}

// ---------------------------------------------------------------------------
// Times across a change of the UTC offset

// A zone whose summer time starts a few seconds from now: one hour ahead of
// UTC before the switch, two after it.
std::string ZoneSwitchingSoon(int secondsFromNow) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  const int inDay = utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec + 3600 + secondsFromNow;  // in zone time
  // Days count from 0 (1 January) and include 29 February. A switch time past
  // 24:00 (this evening) is allowed and lands on the next day.
  const int endDay = (utc.tm_yday + 3) % 365;
  char zone[96];
  std::snprintf(zone, sizeof zone, "XST-1XDT-2,%d/%d:%02d:%02d,%d/0", utc.tm_yday, inDay / 3600, inDay / 60 % 60,
                inDay % 60, endDay);
  return zone;
}

long OffsetNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local.tm_gmtoff;
}

class ZoneScope {
 public:
  explicit ZoneScope(const std::string& zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    had_ = std::getenv("TZ") != nullptr;
    ::setenv("TZ", zone.c_str(), 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (had_) {
      ::setenv("TZ", saved_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

TEST(TimesAcrossAnOffsetChange, AreTheInstantsCapturedAtStartUp) {
  for (const NamedChange& change : Changes) {
    SCOPED_TRACE(change.Name);
    TempDir dir;
    const std::string path = MakeFile(dir);
    ASSERT_TRUE(SetTimes(path, Accessed, Written));
    const ZoneScope zone(ZoneSwitchingSoon(4));
    ASSERT_TRUE(xData::CheckGameFile(path));
    ASSERT_EQ(OffsetNow(), 3600) << "the times were not captured before the switch";

    // Waits for the switch, which the zone puts 4 s ahead; polled, with room
    // to spare on a loaded machine.
    const std::time_t deadline = std::time(nullptr) + 30;
    while (OffsetNow() != 7200 && std::time(nullptr) < deadline) ::usleep(100'000);
    ASSERT_EQ(OffsetNow(), 7200) << "the zone's switch did not come";

    ASSERT_TRUE(change.Run(path));
    const struct stat status = StatOf(path);
    EXPECT_EQ(status.st_mtim.tv_sec, Written.tv_sec - Written.tv_sec % 2);
    EXPECT_EQ(status.st_mtim.tv_nsec, 0);
    EXPECT_EQ(status.st_atim.tv_sec, Accessed.tv_sec - Accessed.tv_sec % 2);
    EXPECT_EQ(status.st_atim.tv_nsec, 0);
  }
}

}  // namespace
