// xUnit on Windows: the backslash separator, the file test, timestamps
// through the MS-DOS form, and the product version read from the version
// resource with its file-name fallback.
#include <cmath>
#include <limits>

#include "WinTestSupport.h"
#include "xUnit.h"
#include "DateTime.h"
#include "WidePath.h"

namespace {

using namespace WinTest;

constexpr const char* OwnVersion = "1.02 (Build 111116)";

double Value(int y, int mo, int d, int h, int mi, int s, int ms) {
  const xUnit::DateTimeFields f{y, mo, d, h, mi, s, ms};
  double value = 0;
  EXPECT_TRUE(xUnit::EncodeDateTime(f, value));
  return value;
}

FILETIME& Of(Times& t, xUnit::FileTimeKind kind) {
  return kind == xUnit::Creation ? t.Creation : kind == xUnit::LastAccess ? t.LastAccess : t.LastWrite;
}

struct DelimiterCase {
  const char* Path;
  bool Include;
  const char* Expected;
};

TEST(PathDelimiterWin32, AddsOrRemovesOneTrailingBackslash) {
  ASSERT_EQ(xUnit::PathDelimiter, '\\');
  const DelimiterCase cases[] = {
      {"", true, ""},
      {"", false, ""},
      {"D:\\Play\\Game", true, "D:\\Play\\Game\\"},
      {"D:\\Play\\Game\\", true, "D:\\Play\\Game\\"},
      {"C:\\", false, "C:"},
      {"a\\\\", false, "a\\"},
      {"\\", false, ""},
      {"a/", false, "a/"},  // only the backslash counts
      // A two-byte character whose trail byte is 92 is no separator: 淺 is
      // GBK 9C 5C. Lead bytes run from 0x81 to 0xFE: both ends pair with the
      // backslash after them; 0x80 and 0xFF lead nothing, so the backslash
      // after them separates.
      {"game\x81\\", false, "game\x81\\"},
      {"game\x81\\", true, "game\x81\\\\"},
      {"game\xFE\\", false, "game\xFE\\"},
      {"game\xFE\\", true, "game\xFE\\\\"},
      {"game\x80\\", false, "game\x80"},
      {"game\xFF\\", false, "game\xFF"},
      {"C:\\t\\游戏淺", true, "C:\\t\\游戏淺\\"},
      {"C:\\t\\游戏淺", false, "C:\\t\\游戏淺"},
      {"C:\\t\\游戏淺\\", false, "C:\\t\\游戏淺"},
      {"C:\\t\\游戏淺\\", true, "C:\\t\\游戏淺\\"},
  };
  for (const DelimiterCase& c : cases) {
    std::string path = c.Path;
    xUnit::FixPathDelimiter(path, c.Include);
    EXPECT_EQ(path, c.Expected) << "path \"" << c.Path << "\", include " << c.Include;
  }
}

// Paths are walked from the start: the backslash trail byte of 淺 (GBK 9C 5C)
// or after either end of the lead bytes (0x81, 0xFE) separates nothing; after
// 0xFF, which leads nothing, it does; the drive colon does too.
TEST(PathPartsWin32, DirectoryAndFileNameByCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Games\\tool.exe", "C:\\Games\\"},
      {"C:\\游戏淺", "C:\\"},
      {"C:\\游戏淺\\工具淺\\", "C:\\游戏淺\\工具淺\\"},
      {"D:tool.exe", "D:"},
      {"ab\x81\\cd", ""},
      {"ab\xFE\\cd", ""},
      {"ab\xFF\\cd", "ab\xFF\\"},
      {"plain", ""},
      {"", ""},
  };
  for (const auto& [path, directory] : cases) {
    EXPECT_EQ(xUnit::DirectoryPart(path), directory) << path;
    EXPECT_EQ(xUnit::DirectoryPart(path) + xUnit::FileNamePart(path), path) << path;
  }
}

// A file whose path holds Chinese characters, with the ANSI code page not
// 936 (under Wine it follows the test's locale): found, its times read and
// set, its version resource read.
TEST(WidePathsWin32, ChinesePathsWorkWhateverTheAnsiCodePage) {
  TempDir dir;
  const std::string sub = dir / "游戏淺";
  ASSERT_TRUE(CreateDirectoryW(xUnit::WideFromGbk(sub).value().c_str(), nullptr));
  const std::string file = sub + "\\主程序.exe";
  ASSERT_TRUE(CopyFileW(xUnit::WideFromGbk(ADJUSTOR_PROBE_PADDED).value().c_str(),
                        xUnit::WideFromGbk(file).value().c_str(), TRUE));
  EXPECT_TRUE(xUnit::FileExists(file));
  EXPECT_FALSE(xUnit::FileExists(sub));
  EXPECT_EQ(xUnit::GetProductVersion(file), xUnit::GetProductVersion(ADJUSTOR_PROBE_PADDED));
  EXPECT_EQ(xUnit::GetProductVersion(sub + "\\无.txt"), "无.txt");

  const double value = Value(2019, 5, 5, 10, 20, 30, 0);
  ASSERT_TRUE(xUnit::SetFileDateTime(file, xUnit::LastWrite, value));
  EXPECT_EQ(xUnit::GetFileDateTime(file, xUnit::LastWrite), value);
  // Bytes that are no GBK name nothing.
  EXPECT_FALSE(xUnit::FileExists(sub + "\\\x81"));
}

TEST(FileExistsWin32, OnlyFilesCount) {
  TempDir dir;
  const std::string file = dir.Write("Main.exe", {'M', 'Z'});
  ASSERT_TRUE(CreateDirectoryA((dir / "sub").c_str(), nullptr));
  EXPECT_TRUE(xUnit::FileExists(file));
  ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(xUnit::FileExists(file));
  EXPECT_FALSE(xUnit::FileExists(dir / "sub"));
  EXPECT_FALSE(xUnit::FileExists(dir / "missing.exe"));
}

TEST(ProductVersionWin32, OwnExecutableCarriesTheVersionResource) {
  EXPECT_EQ(xUnit::GetProductVersion(OwnPath()), OwnVersion);
  TempDir dir;
  const std::string copy = dir / "copy.exe";
  ASSERT_TRUE(CopyFileA(OwnPath().c_str(), copy.c_str(), FALSE));
  EXPECT_EQ(xUnit::GetProductVersion(copy), OwnVersion);
}

struct ProbeCase {
  const char* Probe;     // an executable built beside this test
  const char* Expected;  // empty: the file-name part
};

TEST(ProductVersionWin32, ResourceTextIsTrimmedOrFallsBack) {
  const ProbeCase cases[] = {
      {ADJUSTOR_PROBE_PADDED, "2.5 beta"},
      {ADJUSTOR_PROBE_BLANK, ""},
      {ADJUSTOR_PROBE_NO_TRANSLATION, ""},
      {ADJUSTOR_PROBE_OTHER_TABLE, ""},
  };
  for (const ProbeCase& c : cases) {
    std::string path = c.Probe;
    for (char& ch : path) {
      if (ch == '/') ch = '\\';
    }
    const std::string name = path.substr(path.rfind('\\') + 1);
    SCOPED_TRACE(name);
    ASSERT_TRUE(xUnit::FileExists(path)) << path;
    EXPECT_EQ(xUnit::GetProductVersion(path), *c.Expected != '\0' ? std::string(c.Expected) : name);
  }
}

TEST(ProductVersionWin32, FileNamePartWithoutVersionResource) {
  TempDir dir;
  const std::string plain = dir.Write("notes.txt", {'h', 'i'});
  const std::pair<std::string, std::string> cases[] = {
      {plain, "notes.txt"},
      {"C:\\no\\such\\dir\\tool.exe", "tool.exe"},
      {"D:tool.exe", "tool.exe"},
      {"plain-name", "plain-name"},
      {"dir\\", ""},
      // A backslash that is the trail byte of a two-byte character separates
      // nothing: the name is the whole of that character's part.
      {"C:\\dir\\ab\x81\\cd.exe", "ab\x81\\cd.exe"},
      {"\x81\\\x81\\", "\x81\\\x81\\"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(xUnit::GetProductVersion(path), expected) << path;
  }
}

class FileTimeWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.Write("Main.exe", {'M', 'Z', 0, 1, 2, 3});
    Times t;
    t.Creation = Utc(2014, 2, 1, 7, 0, 0, 0);
    t.LastAccess = Utc(2015, 3, 1, 8, 0, 0, 123);
    t.LastWrite = Utc(2016, 4, 2, 9, 30, 0, 456);
    WriteTimes(file_, t);
  }
  TempDir dir_;
  std::string file_;
};

// Every kind: the time read and written back lands on the even second at or
// before the instant, and the other two times stay exactly as they were.
TEST_F(FileTimeWin32, ReadAndWriteBackKeepsTheInstantLessTheTwoSecondCut) {
  const FILETIME instants[] = {
      Utc(2021, 6, 15, 13, 45, 59, 700),
      Utc(2021, 6, 15, 13, 45, 58, 300),
      Utc(2021, 1, 15, 23, 59, 59, 999),
      Utc(1980, 1, 2, 0, 0, 1, 0),
  };
  for (const xUnit::FileTimeKind kind : {xUnit::Creation, xUnit::LastWrite, xUnit::LastAccess}) {
    if (kind == xUnit::Creation && RunsOnWine()) continue;
    for (const FILETIME& instant : instants) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " ticks " + std::to_string(Ticks(instant)));
      Times before = ReadTimes(file_);
      Of(before, kind) = instant;
      WriteTimes(file_, before);

      const double read = xUnit::GetFileDateTime(file_, kind);
      ASSERT_NE(read, 0.0);
      ASSERT_TRUE(xUnit::SetFileDateTime(file_, kind, read));

      Times after = ReadTimes(file_);
      EXPECT_EQ(Ticks(Of(after, kind)), EvenSecond(instant));
      for (const xUnit::FileTimeKind other : {xUnit::Creation, xUnit::LastWrite, xUnit::LastAccess}) {
        if (other != kind && !(other == xUnit::Creation && RunsOnWine())) {
          EXPECT_EQ(Ticks(Of(after, other)), Ticks(Of(before, other))) << "kind " << int(other);
        }
      }
    }
  }
}

// The value read keeps the milliseconds and differs from the UTC time by the
// offset the platform applies now.
TEST_F(FileTimeWin32, ReadsLocalTimeWithMilliseconds) {
  Times t = ReadTimes(file_);
  t.LastWrite = Utc(2021, 6, 15, 13, 45, 59, 700);
  WriteTimes(file_, t);
  FILETIME local{};
  SYSTEMTIME st{};
  ASSERT_TRUE(FileTimeToLocalFileTime(&t.LastWrite, &local));
  ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
  xUnit::DateTimeFields f;
  ASSERT_TRUE(xUnit::DecodeDateTime(xUnit::GetFileDateTime(file_, xUnit::LastWrite), f));
  EXPECT_EQ(f.Year, st.wYear);
  EXPECT_EQ(f.Month, st.wMonth);
  EXPECT_EQ(f.Day, st.wDay);
  EXPECT_EQ(f.Hour, st.wHour);
  EXPECT_EQ(f.Minute, st.wMinute);
  EXPECT_EQ(f.Second, 59);
  EXPECT_EQ(f.Millisecond, 700);
}

TEST_F(FileTimeWin32, RefusedValuesAndFilesChangeNothing) {
  const Times before = ReadTimes(file_);
  const double refused[] = {
      0.0,
      Value(1979, 12, 31, 23, 59, 59, 999),
      Value(2108, 1, 1, 0, 0, 0, 0),
      -1.5,
      std::numeric_limits<double>::quiet_NaN(),
      1e300,
  };
  for (const double value : refused) {
    for (const xUnit::FileTimeKind kind : {xUnit::Creation, xUnit::LastWrite, xUnit::LastAccess}) {
      EXPECT_FALSE(xUnit::SetFileDateTime(file_, kind, value)) << value << " kind " << int(kind);
    }
  }
  // A read-only file cannot be opened for writing, so its times stay.
  ASSERT_TRUE(SetFileAttributesA(file_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(xUnit::SetFileDateTime(file_, xUnit::LastWrite, Value(2001, 2, 3, 4, 5, 6, 0)));
  const Times after = ReadTimes(file_);
  if (!RunsOnWine()) {
  EXPECT_EQ(Ticks(after.Creation), Ticks(before.Creation));
  }
  EXPECT_EQ(Ticks(after.LastAccess), Ticks(before.LastAccess));
  EXPECT_EQ(Ticks(after.LastWrite), Ticks(before.LastWrite));
  ASSERT_TRUE(SetFileAttributesA(file_.c_str(), FILE_ATTRIBUTE_NORMAL));

  // The edges of the range are accepted.
  EXPECT_TRUE(xUnit::SetFileDateTime(file_, xUnit::LastWrite, Value(1980, 1, 1, 0, 0, 0, 0)));
  EXPECT_TRUE(xUnit::SetFileDateTime(file_, xUnit::LastWrite, Value(2107, 12, 31, 23, 59, 59, 999)));
}

TEST_F(FileTimeWin32, EntriesOtherThanFiles) {
  for (const xUnit::FileTimeKind kind : {xUnit::Creation, xUnit::LastWrite, xUnit::LastAccess}) {
    EXPECT_EQ(xUnit::GetFileDateTime(dir_ / "missing.exe", kind), 0.0);
  }
  EXPECT_FALSE(xUnit::SetFileDateTime(dir_ / "missing.exe", xUnit::LastWrite, Value(2001, 1, 1, 0, 0, 0, 0)));
  EXPECT_FALSE(xUnit::FileExists(dir_ / "missing.exe"));

  // A directory has times to read but is no file to set them on.
  const std::string sub = dir_ / "sub";
  ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  EXPECT_NE(xUnit::GetFileDateTime(sub, xUnit::LastWrite), 0.0);
  EXPECT_FALSE(xUnit::SetFileDateTime(sub, xUnit::LastWrite, Value(2001, 1, 1, 0, 0, 0, 0)));

  // A pattern names no file, even where a file matches it.
  EXPECT_EQ(xUnit::GetFileDateTime(dir_ / "Main.*", xUnit::LastWrite), 0.0);
  EXPECT_EQ(xUnit::GetFileDateTime(dir_ / "Main.ex?", xUnit::LastWrite), 0.0);
}

// An instant is the file system's own UTC time: read exactly and set back on
// the even second at or before it, with no local conversion in between.
TEST_F(FileTimeWin32, InstantsAreSetOnTheEvenSecondWithoutLocalConversion) {
  const FILETIME written = Utc(2021, 3, 28, 1, 59, 59, 700);
  Times before = ReadTimes(file_);
  before.LastWrite = written;
  WriteTimes(file_, before);
  xUnit::FileInstant instant;
  ASSERT_TRUE(xUnit::GetFileInstant(file_, xUnit::LastWrite, instant));

  Times moved = before;
  moved.LastWrite = Utc(2010, 1, 1, 0, 0, 0, 0);
  WriteTimes(file_, moved);
  ASSERT_TRUE(xUnit::SetFileInstant(file_, xUnit::LastWrite, instant));
  const Times after = ReadTimes(file_);
  EXPECT_EQ(Ticks(after.LastWrite), EvenSecond(written));
  EXPECT_EQ(Ticks(after.LastAccess), Ticks(before.LastAccess));

  xUnit::FileInstant early;
  early.Seconds = 315'446'400 - 86'400 * 2;  // 1979-12-30 UTC
  EXPECT_FALSE(xUnit::SetFileInstant(file_, xUnit::LastWrite, early));
  EXPECT_EQ(Ticks(ReadTimes(file_).LastWrite), EvenSecond(written));
}

}  // namespace
