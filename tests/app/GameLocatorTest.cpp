// Locating Main.exe for a program at a given path, as one table of places:
// beside it, in the directory above, through its .ini files, in the working
// directory; each taken only when it holds the known release (a stray file of
// the name is passed over). Then the .ini line's
// encodings, the case variants of the name, and the command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "GameFileMaker.h"
#include "locate/GameLocator.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

// 游戏 as file names on POSIX (UTF-8), and in the .ini's other encodings.
const std::string GameUtf8 = "\xE6\xB8\xB8\xE6\x88\x8F";
const std::string GameGbk = "\xD3\xCE\xCF\xB7";

std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

std::string Replaced(std::string text, const std::string& root) {
  for (std::size_t at; (at = text.find("@ROOT@")) != std::string::npos;) text.replace(at, 6, root);
  return text;
}

// The program lies in Root/game/bin, the run starts in Root/work, and the
// user's configuration directory is Root/config.
class GameLocator : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Root + "/game/bin");
    fs::create_directories(Root + "/work");
    Program = Root + "/game/bin/tervas-adjustor";
    Ini = Root + "/game/bin/tervas-adjustor.ini";
    UserIni = Root + "/config/tervas-adjustor/tervas-adjustor.ini";
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) SavedConfig = config;
    ::setenv("XDG_CONFIG_HOME", (Root + "/config").c_str(), 1);
    SavedDirectory = fs::current_path();
    fs::current_path(Root + "/work");
  }
  void TearDown() override {
    fs::current_path(SavedDirectory);
    if (SavedConfig) {
      ::setenv("XDG_CONFIG_HOME", SavedConfig->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  // A file at path (relative to Root), its directories made.
  void Write(const std::string& path, const std::string& bytes) const {
    const fs::path full = path.starts_with("/") ? fs::path(path) : fs::path(Root) / path;
    fs::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
  }

  // The known release at path; with a "stray:" prefix, a file of the name
  // that is not it (1,000 bytes).
  void WriteGame(const std::string& path) const {
    if (path.starts_with("stray:")) {
      Write(path.substr(6), std::string(1000, 'M'));
      return;
    }
    const fs::path full = path.starts_with("/") ? fs::path(path) : fs::path(Root) / path;
    fs::create_directories(full.parent_path());
    ASSERT_TRUE(GameFileMaker::WriteGameFile(full.string())) << full;
  }

  TestSupport::TempDir Dir;
  const std::string Root = Dir.Path();
  std::string Program, Ini, UserIni;
  fs::path SavedDirectory;
  std::optional<std::string> SavedConfig;
};

// Where files lie and what the .ini files say; "@ROOT@" stands for Root. An
// .ini "@DIRECTORY@" is a directory, which would throw if it were read.
struct Place {
  const char* Name;
  std::vector<std::string> GameFiles;  // relative to Root; "stray:" for a file that is not the game
  std::optional<std::string> Ini;      // beside the program
  std::optional<std::string> UserIni;  // under XDG_CONFIG_HOME
  std::string Expected;                // "" when no candidate holds a file
};

const Place Places[] = {
    {"BesideTheProgramFirst", {"game/bin/Main.exe", "game/Main.exe", "work/Main.exe"}, "@DIRECTORY@", {}, "@ROOT@/game/bin/Main.exe"},
    {"UpperCaseNameBeside", {"game/bin/MAIN.EXE", "game/Main.exe"}, {}, {}, "@ROOT@/game/bin/MAIN.EXE"},
    {"TheParentNext", {"game/Main.exe", "far/Main.exe", "work/Main.exe"}, "@DIRECTORY@", {}, "@ROOT@/game/Main.exe"},
    {"ADirectoryNamedMainExeIsPassedOver", {"game/bin/Main.exe/x", "game/Main.exe"}, {}, {}, "@ROOT@/game/Main.exe"},
    {"IniAbsoluteAmongBlanks", {"far/Main.exe", "work/Main.exe"}, " \t@ROOT@/far  \r\nsecond", {}, "@ROOT@/far/Main.exe"},
    {"IniWithTrailingSlash", {"far/Main.exe"}, "@ROOT@/far/", {}, "@ROOT@/far/Main.exe"},
    {"IniRelativeToTheWorkingDirectory", {"far/Main.exe", "work/Main.exe"}, "../far\n", {}, "../far/Main.exe"},
    {"IniLineEndsAtCR", {"far/Main.exe"}, "@ROOT@/far\r@ROOT@/x", {}, "@ROOT@/far/Main.exe"},
    {"IniLineEndsAtLF", {"far/Main.exe"}, "@ROOT@/far\n@ROOT@/x", {}, "@ROOT@/far/Main.exe"},
    {"IniLineEndsAtNUL", {"far/Main.exe"}, std::string("@ROOT@/far\0junk", 15), {}, "@ROOT@/far/Main.exe"},
    {"IniInQuotes", {"far/Main.exe"}, "  \"@ROOT@/far\"  \r\n", {}, "@ROOT@/far/Main.exe"},
    {"IniInUtf8WithMark", {"far/Main.exe"}, "\xEF\xBB\xBF@ROOT@/far\r\n", {}, "@ROOT@/far/Main.exe"},
    {"IniChineseInUtf8", {GameUtf8 + "/Main.exe"}, "@ROOT@/" + GameUtf8 + "\n", {}, "@ROOT@/" + GameUtf8 + "/Main.exe"},
    {"IniChineseInGbk", {GameUtf8 + "/Main.exe"}, "@ROOT@/" + GameGbk + "\r\n", {}, "@ROOT@/" + GameUtf8 + "/Main.exe"},
    {"IniChineseInUtf8WithMarkAndQuotes", {GameUtf8 + "/Main.exe"}, "\xEF\xBB\xBF\"@ROOT@/" + GameUtf8 + "\"", {},
     "@ROOT@/" + GameUtf8 + "/Main.exe"},
    {"AStaleIniHidesNotTheWorkingDirectory", {"work/Main.exe"}, "@ROOT@/nowhere\r\n", {}, "Main.exe"},
    {"AnExampleLineHidesNotTheWorkingDirectory", {"work/Main.exe"}, "C:\\Games\\Tervaskolmirand\r\n", {}, "Main.exe"},
    {"ABlankIniLineNamesNothing", {"far/Main.exe", "work/Main.exe"}, "   \r\n@ROOT@/x", "@ROOT@/far",
     "@ROOT@/far/Main.exe"},
    {"AnEmptyIniNamesNothing", {"work/Main.exe"}, "", {}, "Main.exe"},
    {"ABrokenUtf16IniNamesNothing", {"work/Main.exe"}, std::string("\xFF\xFE\x00\xD8/\0", 6), {}, "Main.exe"},
    {"TheUserIniAfterTheOneBesideTheProgram", {"far/Main.exe", "work/Main.exe"}, "@ROOT@/nowhere", "@ROOT@/far",
     "@ROOT@/far/Main.exe"},
    {"TheIniBesideTheProgramBeforeTheUsers", {"far/Main.exe", "other/Main.exe"}, "@ROOT@/far", "@ROOT@/other",
     "@ROOT@/far/Main.exe"},
    {"TheUserIniAlone", {"far/Main.exe"}, {}, "@ROOT@/far", "@ROOT@/far/Main.exe"},
    {"TheWorkingDirectoryLast", {"work/Main.exe"}, {}, {}, "Main.exe"},
    {"NothingAnywhere", {"far/Main.exe"}, "@ROOT@/nowhere", "@ROOT@/nowhere", ""},
    {"AStrayBesideTheProgramIsPassedOver", {"stray:game/bin/Main.exe", "game/Main.exe"}, {}, {}, "@ROOT@/game/Main.exe"},
    {"StraysHideNotWhatTheIniNames", {"stray:game/bin/Main.exe", "stray:game/Main.exe", "far/Main.exe"}, "@ROOT@/far",
     {}, "@ROOT@/far/Main.exe"},
    {"AStrayInTheIniDirectoryHidesNotTheWorkingDirectory", {"stray:far/Main.exe", "work/Main.exe"}, "@ROOT@/far", {},
     "Main.exe"},
    {"OnlyAStray", {"stray:game/bin/Main.exe"}, {}, {}, ""},
};

TEST_F(GameLocator, TakesTheFirstPlaceThatHoldsTheGameFile) {
  for (const Place& place : Places) {
    TestSupport::TempDir dir;
    // Each case in a fresh tree under a directory of its own.
    const std::string root = dir.Path();
    fs::create_directories(root + "/game/bin");
    fs::create_directories(root + "/work");
    fs::current_path(root + "/work");
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    for (const std::string& file : place.GameFiles) {
      WriteGame(file.starts_with("stray:") ? "stray:" + root + "/" + file.substr(6) : root + "/" + file);
    }
    const std::string ini = root + "/game/bin/tervas-adjustor.ini";
    if (place.Ini == "@DIRECTORY@") {
      fs::create_directory(ini);
    } else if (place.Ini) {
      Write(ini, Replaced(*place.Ini, root));
    }
    if (place.UserIni) Write(root + "/config/tervas-adjustor/tervas-adjustor.ini", Replaced(*place.UserIni, root));

    std::vector<std::string> looked, skipped;
    const auto found = Adjustor::SearchGameFile(root + "/game/bin/tervas-adjustor", looked, skipped);
    EXPECT_EQ(found.value_or(""), Replaced(place.Expected, root)) << place.Name;
    // Every stray met before the find is named, in the order it was met.
    for (const std::string& file : skipped) {
      EXPECT_NE(std::find(place.GameFiles.begin(), place.GameFiles.end(),
                          "stray:" + fs::relative(fs::absolute(file), root).string()),
                place.GameFiles.end())
          << place.Name << ": " << file;
    }
    if (!found) {
      EXPECT_EQ(skipped.size(), static_cast<std::size_t>(std::count_if(
                                    place.GameFiles.begin(), place.GameFiles.end(),
                                    [](const std::string& file) { return file.starts_with("stray:"); })))
          << place.Name;
    }
    fs::current_path(SavedDirectory);
  }
}

TEST_F(GameLocator, AnIniWithALineInUtf16IsReadInEitherByteOrder) {
  ASSERT_NO_FATAL_FAILURE(WriteGame(GameUtf8 + "/Main.exe"));
  for (const bool bigEndian : {false, true}) {
    std::u16string line;
    for (const char c : Root) line += static_cast<char16_t>(c);
    line += u"/\u6E38\u620F\r\n";
    Write(Ini, Utf16(line, bigEndian));
    std::vector<std::string> looked;
    EXPECT_EQ(Adjustor::SearchGameFile(Program, looked).value_or(""), Root + "/" + GameUtf8 + "/Main.exe")
        << (bigEndian ? "big-endian" : "little-endian");
  }
}

// Where nothing holds the game, every place was looked at, in order; the
// parent candidate stands for the missing file.
TEST_F(GameLocator, WithoutTheGameEveryPlaceIsLookedAt) {
  Write(Ini, Root + "/far\n");
  Write(UserIni, "../other");
  std::vector<std::string> looked;
  EXPECT_FALSE(Adjustor::SearchGameFile(Program, looked));
  const std::vector<std::string> expected = {Root + "/game/bin/Main.exe", Root + "/game/Main.exe",
                                             Root + "/far/Main.exe", "../other/Main.exe", "Main.exe"};
  EXPECT_EQ(looked, expected);
  EXPECT_EQ(Adjustor::FindGameFile(Program), Root + "/game/Main.exe");
}

TEST_F(GameLocator, AnIniThatCannotBeReadThrowsWhenItIsReached) {
  fs::create_directory(Ini);
  EXPECT_ANY_THROW(Adjustor::FindGameFile(Program));
}

TEST_F(GameLocator, AnOverLongIniLineIsReadOnlyAsFarAsAPathCanGo) {
  Write(Ini, std::string(Adjustor::MaxIniLineBytes + 5000, 'd') + "\n/play/game\n");
  EXPECT_EQ(Adjustor::GameFileNamedByIni(Ini), std::string(Adjustor::MaxIniLineBytes, 'd') + "/Main.exe");
}

TEST_F(GameLocator, TheUsersIniLiesUnderTheConfigurationDirectory) {
  EXPECT_EQ(Adjustor::UserIniFilePath(), UserIni);
  const std::string home = Root + "/home";
  const char* savedHome = std::getenv("HOME");
  const std::string saved = savedHome != nullptr ? savedHome : "";
  ::setenv("HOME", home.c_str(), 1);
  for (const char* config : {"", "relative/config"}) {
    ::setenv("XDG_CONFIG_HOME", config, 1);
    EXPECT_EQ(Adjustor::UserIniFilePath(), home + "/.config/tervas-adjustor/tervas-adjustor.ini") << config;
  }
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(Adjustor::UserIniFilePath(), home + "/.config/tervas-adjustor/tervas-adjustor.ini");
  ::setenv("HOME", saved.c_str(), 1);
  EXPECT_EQ(Adjustor::IniFilePaths(Program), (std::vector<std::string>{Ini, *Adjustor::UserIniFilePath()}));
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

TEST_F(GameLocator, TheCommandLineNamesADirectoryOrTheFileItself) {
  Write("game/MAIN.EXE", "x");
  Write("-game/Main.exe", "x");
  EXPECT_EQ(Adjustor::GameFileNamedBy(Root + "/game"), Root + "/game/MAIN.EXE");
  EXPECT_EQ(Adjustor::GameFileNamedBy(Root + "/game/"), Root + "/game/MAIN.EXE");
  EXPECT_EQ(Adjustor::GameFileNamedBy("../game"), "../game/MAIN.EXE");
  EXPECT_EQ(Adjustor::GameFileNamedBy("../-game"), "../-game/Main.exe");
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
