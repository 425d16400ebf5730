// The game file and its backup guarded on the command line: no option prints
// into either of them, an export never takes a name the game could be found
// under nor a file the user may not fairly replace, and a backup that is the
// game itself (a link to it) is no backup.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "AdjustorSession.h"

namespace AdjustorTest {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

struct Ran {
  int Code = -1;
  std::string Err;
};

struct Stamp {
  ino_t Inode = 0;
  timespec Write{};
  timespec Change{};
  std::vector<std::uint8_t> Bytes;
};

class GameFileGuard : public AdjustorSession {
 protected:
  // Runs the program with arguments, its standard output appended to
  // outputFile (as "program ... >> outputFile" does) or into a file of the
  // test's own.
  Ran Run(const std::vector<std::string>& arguments, const std::string& outputFile = {},
          const std::string& workingDirectory = {}) {
    TestTerminal::Options options = RunOptions(workingDirectory);
    if (!outputFile.empty()) {
      // The shell opens the file for appending and runs the program on it.
      options.Argv.insert(options.Argv.begin(), {"/bin/sh", "-c", "out=$1; shift; exec \"$@\" >> \"$out\"", "sh", outputFile});
    }
    options.Argv.insert(options.Argv.end(), arguments.begin(), arguments.end());
    options.StandardOutput = Root + "/stdout";
    TestTerminal::Session session(options);
    Ran ran;
    const auto status = session.WaitExit();
    if (status && WIFEXITED(*status)) ran.Code = WEXITSTATUS(*status);
    ran.Err = session.Output();
    ran.Err.erase(std::remove(ran.Err.begin(), ran.Err.end(), '\r'), ran.Err.end());
    return ran;
  }

  Stamp StampOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return {status.st_ino, status.st_mtim, status.st_ctim, GameBytes(path)};
  }

  static testing::AssertionResult SameStamp(const Stamp& a, const Stamp& b) {
    if (a.Inode != b.Inode) return testing::AssertionFailure() << "another inode";
    if (a.Write.tv_sec != b.Write.tv_sec || a.Write.tv_nsec != b.Write.tv_nsec) {
      return testing::AssertionFailure() << "the last-write time moved";
    }
    if (a.Change.tv_sec != b.Change.tv_sec || a.Change.tv_nsec != b.Change.tv_nsec) {
      return testing::AssertionFailure() << "the inode's change time moved";
    }
    if (a.Bytes != b.Bytes) return testing::AssertionFailure() << "the bytes changed";
    return testing::AssertionSuccess();
  }

  std::string Rules(const std::string& text) {
    const std::string path = Root + "/rules.txt";
    std::ofstream(path) << text;
    return path;
  }
};

// ">> Main.exe" and ">> Main.exe.bak" after every option that prints: each
// refuses with exit 2 before printing a byte, and neither file changes in
// bytes, times or inode.
TEST_F(GameFileGuard, NoOptionPrintsIntoTheGameFileOrItsBackup) {
  MakeGameFile();
  MakeGameFile({}, GameFile + ".bak");
  const std::string rules = Rules("rewards_keep_command = yes\n");
  const std::vector<std::vector<std::string>> options = {
      {"--show"}, {"--export", "-"}, {"--import", rules}, {"--import", rules, "--dry-run"}, {"--restore"}};
  for (const std::string& target : {GameFile, GameFile + ".bak"}) {
    for (const auto& arguments : options) {
      SCOPED_TRACE(arguments[0] + (arguments.size() > 2 ? " " + arguments[2] : "") + " >> " + target);
      const Stamp game = StampOf(GameFile);
      const Stamp backup = StampOf(GameFile + ".bak");
      const Ran ran = Run(arguments, target);
      EXPECT_EQ(ran.Code, 2) << ran.Err;
      EXPECT_NE(ran.Err.find("will not write to standard output: it is '" + fs::canonical(target).string() + "'"),
                std::string::npos)
          << ran.Err;
      EXPECT_TRUE(SameStamp(game, StampOf(GameFile)));
      EXPECT_TRUE(SameStamp(backup, StampOf(GameFile + ".bak")));
    }
  }
  // Printed anywhere else, the same options work.
  EXPECT_EQ(Run({"--show"}, Root + "/shown.txt").Code, 0);
}

// A game copied from DOS is MAIN.EXE; the search takes it under any letter
// case, so an export takes none of them, whether the game is named so or
// not, and writes no file.
TEST_F(GameFileGuard, AnExportRefusesEveryNameTheSearchWouldTakeForTheGame) {
  MakeGameFile({}, GameDirectory + "/MAIN.EXE");
  const Stamp game = StampOf(GameDirectory + "/MAIN.EXE");
  const std::set<std::string> before = Names(GameDirectory);
  for (const std::string name : {"Main.exe", "main.exe", "MAIN.EXE", "mAiN.eXe"}) {
    SCOPED_TRACE(name);
    const Ran ran = Run({"--export", name}, {}, GameDirectory);
    EXPECT_EQ(ran.Code, 2) << ran.Err;
    EXPECT_NE(ran.Err.find("it is the game file"), std::string::npos) << ran.Err;
    EXPECT_TRUE(SameStamp(game, StampOf(GameDirectory + "/MAIN.EXE")));
    EXPECT_EQ(Names(GameDirectory), before);
  }
  // Another name there is fine.
  EXPECT_EQ(Run({"--export", "rules.txt"}, {}, GameDirectory).Code, 0);
}

// An earlier export that is write-protected, or that belongs to another
// user, is not replaced: the refusal leaves it as it was, its owner too.
TEST_F(GameFileGuard, AnExportLeavesAProtectedOrForeignFileAlone) {
  MakeGameFile();
  const std::string rules = Root + "/rules.txt";
  ASSERT_EQ(Run({"--export", rules}).Code, 0);
  struct Case {
    const char* Name;
    mode_t Mode;
    bool Foreign;
  };
  const Case cases[] = {{"write-protected", 0444, false}, {"another user's", 0666, true}, {"the user's own", 0644, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(::chmod(rules.c_str(), c.Mode), 0);
    const uid_t owner = c.Foreign ? ::geteuid() + 1 : ::geteuid();
    if (c.Foreign && ::chown(rules.c_str(), owner, static_cast<gid_t>(-1)) != 0) {
      GTEST_SKIP() << "a file cannot be given to another user here (not root)";
    }
    const Stamp before = StampOf(rules);
    const Ran ran = Run({"--export", rules});
    const bool own = !c.Foreign && (c.Mode & 0222) != 0;
    EXPECT_EQ(ran.Code, own ? 0 : 2) << ran.Err;
    if (!own) {
      EXPECT_NE(ran.Err.find("it exists and is write-protected or belongs to another user"), std::string::npos) << ran.Err;
      EXPECT_TRUE(SameStamp(before, StampOf(rules)));
      struct stat status {};
      ASSERT_EQ(::stat(rules.c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, owner);
      if (c.Foreign) {
        ASSERT_EQ(::chown(rules.c_str(), ::geteuid(), static_cast<gid_t>(-1)), 0);
      }
    }
  }
}

// Main.exe.bak as a hard or a symbolic link to Main.exe is the game itself:
// a change says it leaves no backup, and --restore refuses with "no usable
// backup" instead of finding nothing to change.
TEST_F(GameFileGuard, ABackupThatIsTheGameItselfIsNoBackup) {
  for (const bool hard : {true, false}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    MakeGameFile();
    fs::remove(GameFile + ".bak");
    if (hard) {
      fs::create_hard_link(GameFile, GameFile + ".bak");
    } else {
      fs::create_symlink("Main.exe", GameFile + ".bak");
    }
    const Ran imported = Run({"--import", Rules("rewards_keep_command = yes\n")});
    EXPECT_EQ(imported.Code, 0) << imported.Err;
    EXPECT_NE(imported.Err.find("no backup: --restore cannot undo this change"), std::string::npos) << imported.Err;
    const Stamp game = StampOf(GameFile);
    const Ran restored = Run({"--restore"});
    EXPECT_EQ(restored.Code, 2) << restored.Err;
    EXPECT_NE(restored.Err.find("no usable backup"), std::string::npos) << restored.Err;
    EXPECT_TRUE(SameStamp(game, StampOf(GameFile)));
  }
}

}  // namespace
}  // namespace AdjustorTest
