// The application's platform parts on Windows: locating Main.exe with
// backslash paths and drive letters, the program's own path, and the claim of
// the single running copy.
#include <fstream>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include "Program.h"
#include "GameFileMaker.h"
#include "cli/SettingsFileIo.h"
#include "locate/GameLocator.h"
#include "menus/ChangeNotes.h"
#include "platform/Process.h"
#include "WinTestSupport.h"
#include "xData.h"
#include "xUnit.h"
#include "WidePath.h"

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
  // A search's find stays open (held) until the next check: a check of no
  // file lets it go, so that the directory can be removed (a file still open
  // would only be marked for deletion and stay in its directory).
  void TearDown() override { xData::CheckGameFile(dir_ / "none"); }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The known release at path (GBK, opened by its wide name).
  static void WriteGame(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(GameFileMaker::MakeGameFileBytes({}, bytes));
    std::ofstream(xUnit::NativePath(path), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  TempDir dir_;
  std::string program_, beside_, parent_, ini_;
};

TEST_F(GameLocatorWin32, BesideTheProgramThenInItsParent) {
  EXPECT_EQ(Adjustor::FindGameFile(program_), parent_);  // nothing anywhere: the parent candidate
  WriteGame(parent_);
  EXPECT_EQ(Adjustor::FindGameFile(program_), parent_);
  WriteGame(beside_);
  EXPECT_EQ(Adjustor::FindGameFile(program_), beside_);
}

// A stray Main.exe beside the program (not the known release) hides neither
// the game above it nor the one the .ini names; where nothing else is found,
// it is the file the search passed over.
TEST_F(GameLocatorWin32, AStrayMainExeIsPassedOver) {
  Write(beside_, std::string(1000, 'M'));
  std::vector<std::string> looked, skipped;
  EXPECT_FALSE(Adjustor::SearchGameFile(program_, looked, skipped));
  EXPECT_EQ(skipped, std::vector<std::string>{beside_});
  const std::string game = dir_ / "far";
  ASSERT_TRUE(CreateDirectoryA(game.c_str(), nullptr));
  WriteGame(game + "\\Main.exe");
  Write(ini_, game + "\r\n");
  EXPECT_EQ(Adjustor::FindGameFile(program_), game + "\\Main.exe");
  WriteGame(parent_);
  EXPECT_EQ(Adjustor::FindGameFile(program_), parent_);
}

// The .ini's line names a directory that holds the game; one that holds none
// is passed over.
TEST_F(GameLocatorWin32, TheIniNamesTheGameDirectory) {
  const std::string game = dir_ / "far\\game";
  ASSERT_TRUE(CreateDirectoryA((dir_ / "far").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(game.c_str(), nullptr));
  WriteGame(game + "\\Main.exe");
  const std::pair<std::string, std::string> cases[] = {
      {"  " + game + "  \r\nsecond", game + "\\Main.exe"},
      {game + "\\", game + "\\Main.exe"},
      {"\"" + game + "\"\r\n", game + "\\Main.exe"},
      {"..\\..\\far\\game\n", "..\\..\\far\\game\\Main.exe"},
      {"D:\\Nowhere\\Game\r\n", parent_},  // nothing there: passed over
  };
  const std::string saved = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_ / "game\\bin");
  for (const auto& [content, expected] : cases) {
    Write(ini_, content);
    EXPECT_EQ(Adjustor::FindGameFile(program_), expected) << content;
  }
  std::filesystem::current_path(saved);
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

  WriteGame(parent);
  EXPECT_TRUE(xUnit::FileExists(parent));
  EXPECT_EQ(Adjustor::FindGameFile(program), parent);
}

// The .ini as an editor saves it: GBK ("ANSI"), UTF-8 with or without a mark,
// UTF-16 either way round; a line naming a directory that ends in 淺, with no
// backslash after it, names that directory.
TEST_F(GameLocatorWin32, AChineseIniLineInEveryEncodingNamesItsDirectory) {
  const std::string distant = dir_ / "远方";
  const std::string game = distant + "\\游戏淺";
  ASSERT_TRUE(CreateDirectoryW(xUnit::WideFromGbk(distant).value().c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(xUnit::WideFromGbk(game).value().c_str(), nullptr));
  WriteGame(game + "\\Main.exe");
  const std::wstring wide = xUnit::WideFromGbk(game).value();
  const auto utf16 = [&](bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const wchar_t unit : wide + L"\r\n") {
      const char high = static_cast<char>((unit >> 8) & 0xFF), low = static_cast<char>(unit & 0xFF);
      bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
  };
  std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                                 nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                      static_cast<int>(utf8.size()), nullptr, nullptr);
  const std::pair<const char*, std::string> cases[] = {
      {"GBK", game + "\r\n"},
      {"GBK in quotes", "\"" + game + "\"\r\n"},
      {"UTF-8", utf8 + "\r\n"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8 + "\r\n"},
      {"UTF-16 LE", utf16(false)},
      {"UTF-16 BE", utf16(true)},
  };
  for (const auto& [name, content] : cases) {
    Write(ini_, content);
    EXPECT_EQ(Adjustor::FindGameFile(program_), game + "\\Main.exe") << name;
  }
}

// A settings file with a Chinese name is written and read by its wide name,
// whatever the system's ANSI code page (not 936 here): the file that appears
// has the Chinese name, an export replaces it whole, and nothing else stays.
TEST(SettingsFilesWin32, AChineseNameIsWrittenAndReadByItsWideForm) {
  EXPECT_NE(GetACP(), 936u) << "the test means something only under another ANSI code page";
  TempDir dir;
  const std::string file = dir.Path() + "\\规则.txt";  // joined by hand: no conversion through the ANSI code page
  ASSERT_TRUE(Adjustor::ReplaceFileWhole(file, "# Tervaskolmirand Adjustor settings\r\nold\r\n"));
  ASSERT_TRUE(Adjustor::ReplaceFileWhole(file, "# Tervaskolmirand Adjustor settings\r\n"));
  const std::wstring wide = xUnit::WideFromGbk(dir.Path()).value() + L"\\规则.txt";
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  std::string bytes;
  EXPECT_EQ(Adjustor::ReadSettingsBytes(file, 1000, bytes), Adjustor::ReadOutcome::Read);
  EXPECT_EQ(bytes, "# Tervaskolmirand Adjustor settings\r\n");
  EXPECT_EQ(Adjustor::KindOf(file), Adjustor::PathKind::File);
  EXPECT_EQ(Adjustor::ReadSettingsBytes(dir.Path() + "\\无.txt", 1000, bytes), Adjustor::ReadOutcome::Missing);
  EXPECT_EQ(Adjustor::ReadSettingsBytes(dir.Path(), 1000, bytes), Adjustor::ReadOutcome::Directory);
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((xUnit::WideFromGbk(dir.Path()).value() + L"\\*.*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  int entries = 0;
  do {
    if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..") ++entries;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_EQ(entries, 1) << "no temporary file is left";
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

// A quoted folder with a trailing backslash, as Explorer's "copy as path" and
// the console's completion write it: the backslash is the folder's and the
// quote ends the argument. Elsewhere the system's rules stand.
TEST(ProcessWin32, AQuotedFolderMayEndInABackslash) {
  struct Case {
    std::wstring Line;
    std::vector<std::wstring> Arguments;  // after the program's name
  };
  const Case cases[] = {
      {LR"(a.exe "C:\游戏\運\")", {LR"(C:\游戏\運\)"}},
      {LR"(a.exe "C:\My Games\" /show)", {LR"(C:\My Games\)", L"/show"}},
      {LR"(a.exe /import "C:\a b\r.txt" "D:\")", {L"/import", LR"(C:\a b\r.txt)", LR"(D:\)"}},
      {LR"(a.exe C:\plain\ x)", {LR"(C:\plain\)", L"x"}},
      {LR"(a.exe "say \"hi\"there")", {LR"(say "hi"there)"}},
      {LR"(a.exe "two\\" x)", {LR"(two\)", L"x"}},
      {LR"("C:\Program Files\a.exe" "C:\g\")", {LR"(C:\g\)"}},
  };
  for (const Case& c : cases) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(Adjustor::ClosedQuotedFolders(c.Line).c_str(), &count);
    ASSERT_NE(words, nullptr);
    std::vector<std::wstring> arguments(words + 1, words + count);
    LocalFree(words);
    EXPECT_TRUE(arguments == c.Arguments) << xUnit::GbkFromWide(c.Line).value_or("?");
  }
}

// A Windows player types the options with a slash: the note of a change
// without a backup names the one that would undo it that way.
TEST(ChangeNotesWin32, TheNoBackupNoteNamesTheSlashOption) {
  EXPECT_EQ(Adjustor::NoBackupNote(Adjustor::Language::English), "no backup: /restore cannot undo this change");
  EXPECT_EQ(Adjustor::NoBackupNote(Adjustor::Language::Chinese), "没有备份：/restore 无法撤销这次修改");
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
