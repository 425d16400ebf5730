// Locating Main.exe for a program at a given path: beside it, in the
// directory above, or through the first line of its .ini file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameLocator.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

class GameLocator : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Root + "/game/bin");
    Program = Root + "/game/bin/tervas-adjustor";
    Beside = Root + "/game/bin/Main.exe";
    Parent = Root + "/game/Main.exe";
    Ini = Root + "/game/bin/tervas-adjustor.ini";
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  TestSupport::TempDir Dir;
  const std::string Root = Dir.Path();
  std::string Program, Beside, Parent, Ini;
};

TEST_F(GameLocator, TakesTheFileBesideTheProgramFirst) {
  Write(Beside, "x");
  Write(Parent, "x");
  fs::create_directory(Ini);  // would throw if it were read
  EXPECT_EQ(Adjustor::FindGameFile(Program), Beside);
}

TEST_F(GameLocator, TakesTheFileInTheParentDirectoryNext) {
  Write(Parent, "x");
  fs::create_directory(Ini);
  EXPECT_EQ(Adjustor::FindGameFile(Program), Parent);
}

TEST_F(GameLocator, ADirectoryNamedMainExeIsNoCandidate) {
  fs::create_directory(Beside);
  Write(Parent, "x");
  EXPECT_EQ(Adjustor::FindGameFile(Program), Parent);
}

TEST_F(GameLocator, WithoutAnyCandidateOrIniGivesTheParentCandidate) {
  EXPECT_EQ(Adjustor::FindGameFile(Program), Parent);
}

TEST_F(GameLocator, AnIniThatIsADirectoryCannotBeReadAndThrows) {
  fs::create_directory(Ini);
  EXPECT_ANY_THROW(Adjustor::FindGameFile(Program));
}

TEST_F(GameLocator, TheIniLineIsUsedWithoutTestingThatTheFileExists) {
  struct Case {
    std::string Content;
    std::string Expected;  // "@parent" for the parent candidate
  };
  const Case cases[] = {
      {"   /play/game   \n", "/play/game/Main.exe"},
      {"/play/game/", "/play/game/Main.exe"},
      {"/play/game", "/play/game/Main.exe"},
      {"\t /play/game \t\r\nsecond line", "/play/game/Main.exe"},
      {"/play/game\rsecond", "/play/game/Main.exe"},
      {"/play/game\nsecond", "/play/game/Main.exe"},
      {std::string("/play/game\0junk", 15), "/play/game/Main.exe"},
      {"relative/dir\n", "relative/dir/Main.exe"},
      {"\n/play/game\n", "Main.exe"},  // blank first line: the working directory
      {"    \r\n", "Main.exe"},
      {std::string("\0", 1), "Main.exe"},
      {"", "@parent"},  // a file of zero bytes has no line at all
  };
  for (const Case& c : cases) {
    Write(Ini, c.Content);
    EXPECT_EQ(Adjustor::FindGameFile(Program), c.Expected == "@parent" ? Parent : c.Expected)
        << "ini content \"" << c.Content << "\"";
  }
}

TEST_F(GameLocator, AnOverLongIniLineIsReadOnlyAsFarAsAPathCanGo) {
  Write(Ini, std::string(Adjustor::MaxIniLineBytes + 5000, 'd') + "\n/play/game\n");
  EXPECT_EQ(Adjustor::FindGameFile(Program), std::string(Adjustor::MaxIniLineBytes, 'd') + "/Main.exe");
}

// Entries of a directory, and the path GameFileIn gives for it: an exact name
// first, else one case-variant, else the exact path (which names nothing).
TEST_F(GameLocator, TakesAnOnlyCaseVariantOfMainExe) {
  struct Case {
    std::vector<std::string> Entries;
    std::string Expected;
  };
  const Case cases[] = {
      {{"Main.exe"}, "Main.exe"},
      {{"MAIN.EXE"}, "MAIN.EXE"},
      {{"main.exe", "other.exe"}, "main.exe"},
      {{"Main.exe", "MAIN.EXE"}, "Main.exe"},
      {{"MAIN.EXE", "main.exe"}, "Main.exe"},  // two variants, no exact name: no match
      {{"MAIN.EXE.bak", "MAINXEXE"}, "Main.exe"},
      {{}, "Main.exe"},
  };
  int round = 0;
  for (const Case& c : cases) {
    const std::string directory = Root + "/case" + std::to_string(round++) + "/";
    fs::create_directory(directory);
    for (const auto& entry : c.Entries) Write(directory + entry, "x");
    EXPECT_EQ(Adjustor::GameFileIn(directory), directory + c.Expected) << "case " << round;
  }
}

TEST_F(GameLocator, FindsAnUpperCaseNameBesideTheProgram) {
  Write(Root + "/game/bin/MAIN.EXE", "x");
  Write(Parent, "x");
  EXPECT_EQ(Adjustor::FindGameFile(Program), Root + "/game/bin/MAIN.EXE");
}

TEST_F(GameLocator, TheCommandLineNamesADirectoryOrTheFileItself) {
  Write(Root + "/game/MAIN.EXE", "x");
  EXPECT_EQ(Adjustor::GameFileNamedBy(Root + "/game"), Root + "/game/MAIN.EXE");
  EXPECT_EQ(Adjustor::GameFileNamedBy(Root + "/game/"), Root + "/game/MAIN.EXE");
  EXPECT_EQ(Adjustor::GameFileNamedBy(Root + "/game/bin"), Root + "/game/bin/Main.exe");
  EXPECT_EQ(Adjustor::GameFileNamedBy(Root + "/game/MAIN.EXE"), Root + "/game/MAIN.EXE");
  EXPECT_EQ(Adjustor::GameFileNamedBy(Root + "/nowhere"), Root + "/nowhere");
}

TEST(IniFilePath, ReplacesOrAppendsTheExtension) {
  EXPECT_EQ(Adjustor::IniFilePath("/a/b/tervas-adjustor"), "/a/b/tervas-adjustor.ini");
  EXPECT_EQ(Adjustor::IniFilePath("/a/b/adjustor.exe"), "/a/b/adjustor.ini");
  EXPECT_EQ(Adjustor::IniFilePath("/a/b/adjustor.x.y"), "/a/b/adjustor.x.ini");
  EXPECT_EQ(Adjustor::IniFilePath("/a.d/adjustor"), "/a.d/adjustor.ini");
}

TEST(GameLocatorInRoot, TheRootIsItsOwnParent) {
  const std::string program = "/tervas-adjustor-locator-test";
  ASSERT_FALSE(fs::exists("/Main.exe"));
  ASSERT_FALSE(fs::exists(program + ".ini"));
  EXPECT_EQ(Adjustor::FindGameFile(program), "/Main.exe");
}

}  // namespace
