// Main.exe in the lower layer of an overlay (a container, a live system, a
// layered home folder), mounted for each run in a private mount namespace:
// opening the file for writing copies it up, which keeps its device and inode
// number but gives it a new birth time. The run holds the file open from its
// check on and takes the copy for the same file: the menus' save, --import
// and --restore go through, the lower layer never changes, and a dry run
// copies nothing up. Skipped, with the reason, where a mount namespace or an
// overlay cannot be had (not root, no overlay support).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AdjustorSession.h"
#include "ScreenRows.h"
#include "ScreenTexts.h"

namespace AdjustorTest {
namespace {

namespace fs = std::filesystem;

class OnAnOverlay : public AdjustorSession {
 protected:
  void SetUp() override {
    AdjustorSession::SetUp();
    for (const char* name : {"lower", "upper", "work", "merged"}) fs::create_directory(Root + "/" + name);
    Lower = Root + "/lower";
    Upper = Root + "/upper";
    MakeGameFile(Layout(), Lower + "/Main.exe");
    const std::string probe = "unshare -m --propagation private sh -c '" + MountCommand() + "' >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0) {
      GTEST_SKIP() << "no overlay in a private mount namespace here (needs root and the overlay file system)";
    }
  }

  // The release with one byte changed, so that [D] then a save writes.
  static GameFileMaker::GameFileLayout Layout() {
    GameFileMaker::GameFileLayout layout;
    layout.Positions = {{xData::RewardsKeepCommand, 0}};
    return layout;
  }

  std::string MountCommand() const {
    return "mount -t overlay overlay -o lowerdir=" + Lower + ",upperdir=" + Upper + ",workdir=" + Root +
           "/work " + Root + "/merged";
  }

  // The program run in a namespace of its own where the overlay is mounted,
  // on the game folder merged.
  TestTerminal::Options InOverlay(const std::vector<std::string>& arguments) const {
    TestTerminal::Options options = RunOptions();
    std::vector<std::string> argv = {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
                                     MountCommand() + " && exec \"$@\"", "sh"};
    argv.insert(argv.end(), options.Argv.begin(), options.Argv.end());
    argv.push_back(Root + "/merged");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    options.Argv = argv;
    return options;
  }

  int RunToEnd(const std::vector<std::string>& arguments) {
    TestTerminal::Options options = InOverlay(arguments);
    options.StandardOutput = Root + "/stdout";
    Start(options);
    const auto status = Screen().WaitExit();
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }

  // The game as the merged folder shows it: the upper layer's copy, once
  // there is one.
  std::vector<std::uint8_t> Merged() {
    return GameBytes(fs::exists(Upper + "/Main.exe") ? Upper + "/Main.exe" : Lower + "/Main.exe");
  }

  std::string Rules(const std::string& text) {
    std::ofstream(Root + "/rules.txt") << text;
    return Root + "/rules.txt";
  }

  std::string Lower, Upper;
};

TEST_F(OnAnOverlay, ADryRunCopiesNothingUpAndAnImportSaves) {
  const auto lower = GameBytes(Lower + "/Main.exe");
  const std::string rules = Rules("rewards_keep_command = no\n");
  EXPECT_EQ(RunToEnd({"--import", rules, "--dry-run"}), 0) << Screen().Output();
  EXPECT_TRUE(fs::is_empty(Upper)) << "the dry run copied the game up";

  EXPECT_EQ(RunToEnd({"--import", rules}), 0) << Screen().Output();
  EXPECT_EQ(Screen().Output().find("changed"), std::string::npos) << Screen().Output();
  EXPECT_NE(Merged()[GameFileMaker::ReleasePatchPoints[xData::RewardsKeepCommand - 1].Offset], 0);
  EXPECT_TRUE(fs::exists(Upper + "/Main.exe.bak"));
  EXPECT_EQ(GameBytes(Lower + "/Main.exe"), lower);
}

TEST_F(OnAnOverlay, ARestoreFromABackupInTheLowerLayerSaves) {
  MakeGameFile({}, Lower + "/Main.exe.bak");
  EXPECT_EQ(RunToEnd({"--restore"}), 0) << Screen().Output();
  EXPECT_TRUE(Merged() == GameBytes(Lower + "/Main.exe.bak"));
}

TEST_F(OnAnOverlay, TheMenusSave) {
  Start(InOverlay({}));
  ASSERT_TRUE(WaitMainMenu()) << Screen().Dump();
  ASSERT_TRUE(SendAndWait("D", MainRows.Answer, U8(u8"确认都恢复到默认值吗")));
  ASSERT_TRUE(SendAndWait("y", MainRows.Answer, U8(u8"已恢复到默认值")));
  Screen().Send(Enter);
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SaveExpecting(SavedMessage)) << Screen().Dump();
  // A second save in the same run, now on the copy.
  ASSERT_TRUE(SaveExpecting(SavedMessage)) << Screen().Dump();
  ASSERT_TRUE(ExitProgram());
  EXPECT_NE(Merged()[GameFileMaker::ReleasePatchPoints[xData::RewardsKeepCommand - 1].Offset], 0);
  EXPECT_EQ(GameBytes(Lower + "/Main.exe")[GameFileMaker::ReleasePatchPoints[xData::RewardsKeepCommand - 1].Offset], 0);
}

}  // namespace
}  // namespace AdjustorTest
