// The application's platform parts on Windows: locating Main.exe with
// backslash paths and drive letters, the program's own path, and the claim of
// the single running copy.
#include <fstream>

#include "Startup.h"
#include "GameLocator.h"
#include "Process.h"
#include "WinTestSupport.h"
#include "xUnit.h"
#include "xUnitWidePath.h"

namespace {

using namespace WinTest;

class GameLocatorWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryA((dir_ / "game").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((dir_ / "game\\bin").c_str(), nullptr));
    program_ = dir_ / "game\\bin\\tervas-adjustor.exe";
    beside_ = dir_ / "game\\bin\\Main.exe";
    parent_ = dir_ / "game\\Main.exe";
    ini_ = dir_ / "game\\bin\\tervas-adjustor.ini";
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  TempDir dir_;
  std::string program_, beside_, parent_, ini_;
};

TEST_F(GameLocatorWin32, BesideTheProgramThenInItsParent) {
  EXPECT_EQ(Adjustor::FindGameFile(program_), parent_);  // nothing anywhere: the parent candidate
  Write(parent_, "x");
  EXPECT_EQ(Adjustor::FindGameFile(program_), parent_);
  Write(beside_, "x");
  EXPECT_EQ(Adjustor::FindGameFile(program_), beside_);
}

TEST_F(GameLocatorWin32, TheIniNamesTheGameDirectory) {
  const std::pair<std::string, std::string> cases[] = {
      {"  D:\\Play\\Game  \r\nsecond", "D:\\Play\\Game\\Main.exe"},
      {"D:\\Play\\Game\\", "D:\\Play\\Game\\Main.exe"},
      {"..\\game\n", "..\\game\\Main.exe"},
      {"   \r\n", "Main.exe"},
  };
  for (const auto& [content, expected] : cases) {
    Write(ini_, content);
    EXPECT_EQ(Adjustor::FindGameFile(program_), expected) << content;
  }
}

// Directory names in Chinese, each ending in 淺, whose GBK trail byte is a
// backslash: the parent is still the directory above, and the files are
// found with wide-character paths whatever the ANSI code page is.
TEST_F(GameLocatorWin32, ChineseDirectoriesEndingInABackslashTrailByte) {
  const std::string game = dir_ / "游戏淺";
  const std::string bin = game + "\\工具淺";
  ASSERT_EQ(bin.back(), '\\');
  ASSERT_TRUE(CreateDirectoryW(xUnit::WideFromGbk(game).value().c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(xUnit::WideFromGbk(bin).value().c_str(), nullptr));
  const std::string program = bin + "\\tervas-adjustor.exe";
  const std::string parent = game + "\\Main.exe";
  EXPECT_EQ(Adjustor::FindGameFile(program), parent);  // nothing anywhere: the parent candidate

  std::ofstream(xUnit::NativePath(parent), std::ios::binary) << "x";
  EXPECT_TRUE(xUnit::FileExists(parent));
  EXPECT_EQ(Adjustor::FindGameFile(program), parent);

  std::filesystem::remove(xUnit::NativePath(parent));
  std::ofstream(xUnit::NativePath(bin + "\\tervas-adjustor.ini"), std::ios::binary) << "D:\\游戏\r\n";
  EXPECT_EQ(Adjustor::FindGameFile(program), "D:\\游戏\\Main.exe");
}

TEST(GameLocatorPathsWin32, ADriveRootIsItsOwnParent) {
  // Not "Q:Main.exe", which would name the drive's current directory.
  EXPECT_EQ(Adjustor::FindGameFile("Q:\\tervas-adjustor.exe"), "Q:\\Main.exe");
}

TEST(GameLocatorPathsWin32, DrivesAndExtensions) {
  EXPECT_EQ(Adjustor::IniFilePath("C:\\Games\\tervas-adjustor.exe"), "C:\\Games\\tervas-adjustor.ini");
  EXPECT_EQ(Adjustor::IniFilePath("C:\\a.b\\adjustor"), "C:\\a.b\\adjustor.ini");
  EXPECT_EQ(Adjustor::IniFilePath("C:adjustor.exe"), "C:adjustor.ini");
}

TEST(ProcessWin32, OwnExecutablePathIsThisProgram) {
  const std::string path = Adjustor::OwnExecutablePath();
  EXPECT_EQ(path, OwnPath());
  ASSERT_GT(path.size(), 3u);
  EXPECT_EQ(path.substr(1, 2), ":\\");
  EXPECT_TRUE(xUnit::FileExists(path));
}

// The claim is held for the life of the process under the console title's
// name; asking again keeps it.
TEST(ProcessWin32, ClaimIsHeldUnderTheTitle) {
  const std::string name = std::string("Local\\") + Adjustor::ConsoleTitle;
  ASSERT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()), nullptr) << "another copy is running";
  EXPECT_TRUE(Adjustor::ClaimSingleInstance());
  EXPECT_TRUE(Adjustor::ClaimSingleInstance());
  const HANDLE held = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  EXPECT_NE(held, nullptr);
  if (held != nullptr) CloseHandle(held);
}

}  // namespace
