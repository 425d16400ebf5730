// Reading and setting file timestamps through date-time values, checked
// against the file system's own view (stat) in fixed time zones.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "TempDir.h"
#include "xUnit.h"
#include "DateTime.h"

namespace {

using TestSupport::TempDir;
using xUnit::DateTimeFields;

// POSIX zone rules need no zone files: Central European time with summer
// time, so local and UTC differ by one hour in winter and two in summer.
constexpr const char* CentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// Zones without summer time, whose offset is the same whatever today's date.
constexpr const char* FixedPlusEight = "XST-8";
constexpr const char* FixedPlusOne = "XOT-1";

DateTimeFields Fields(int y, int mo, int d, int h, int mi, int s, int ms) {
  return {y, mo, d, h, mi, s, ms};
}

double Value(const DateTimeFields& f) {
  double value = 0;
  EXPECT_TRUE(xUnit::EncodeDateTime(f, value));
  return value;
}

DateTimeFields Decoded(double value) {
  DateTimeFields f;
  EXPECT_TRUE(xUnit::DecodeDateTime(value, f)) << value;
  return f;
}

std::string Text(const DateTimeFields& f) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", f.Year, f.Month, f.Day, f.Hour, f.Minute,
                f.Second, f.Millisecond);
  return text;
}

// A UTC instant with nanoseconds from UTC calendar fields.
struct timespec Utc(int y, int mo, int d, int h, int mi, int s, long ns) {
  struct tm t {};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  return {timegm(&t), ns};
}

bool operator==(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Runs each test in a fixed time zone and restores the process's own after.
class FileTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    if (tz != nullptr) savedZone_ = tz;
    UseZone("UTC0");
    file_ = dir_.Write("Main.exe", {'M', 'Z', 0, 1, 2, 3});
    SetTimes(file_, Utc(2015, 3, 1, 8, 0, 0, 123'000'000), Utc(2016, 4, 2, 9, 30, 0, 456'000'000));
  }
  void TearDown() override {
    if (savedZone_) {
      ::setenv("TZ", savedZone_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

  static void UseZone(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  static void SetTimes(const std::string& path, struct timespec access, struct timespec modification) {
    const struct timespec times[2] = {access, modification};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  static struct stat Stat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
  }

  TempDir dir_;
  std::string file_;
  std::optional<std::string> savedZone_;
};

struct ZoneCase {
  const char* Zone;
  struct timespec Instant;  // the file's time, UTC
  DateTimeFields Local;     // the same time on the zone's clock
  struct timespec Restored; // the instant after a write-back: even second, no fraction
};

TEST_F(FileTimeTest, ReadAndWriteBackKeepsTheInstantLessTheTwoSecondCut) {
  const ZoneCase cases[] = {
      {"UTC0", Utc(2021, 6, 15, 13, 45, 59, 700'000'000), Fields(2021, 6, 15, 13, 45, 59, 700),
       Utc(2021, 6, 15, 13, 45, 58, 0)},
      {"UTC0", Utc(2021, 6, 15, 13, 45, 58, 300'000'000), Fields(2021, 6, 15, 13, 45, 58, 300),
       Utc(2021, 6, 15, 13, 45, 58, 0)},
      {FixedPlusEight, Utc(2021, 6, 15, 5, 45, 59, 700'000'000), Fields(2021, 6, 15, 13, 45, 59, 700),
       Utc(2021, 6, 15, 5, 45, 58, 0)},
      {FixedPlusEight, Utc(2021, 1, 15, 5, 45, 58, 300'000'000), Fields(2021, 1, 15, 13, 45, 58, 300),
       Utc(2021, 1, 15, 5, 45, 58, 0)},
      // Local midnight of New Year: the UTC instant lies in the year before.
      {FixedPlusOne, Utc(2019, 12, 31, 23, 0, 1, 0), Fields(2020, 1, 1, 0, 0, 1, 0), Utc(2019, 12, 31, 23, 0, 0, 0)},
  };
  for (const xUnit::FileTimeKind kind : {xUnit::LastWrite, xUnit::LastAccess}) {
    for (const ZoneCase& c : cases) {
      SCOPED_TRACE(std::string(c.Zone) + " " + Text(c.Local) + " kind " + std::to_string(kind));
      UseZone(c.Zone);
      const struct timespec other = Utc(2010, 5, 5, 5, 5, 5, 5);
      if (kind == xUnit::LastWrite) {
        SetTimes(file_, other, c.Instant);
      } else {
        SetTimes(file_, c.Instant, other);
      }

      const double read = xUnit::GetFileDateTime(file_, kind);
      EXPECT_EQ(Text(Decoded(read)), Text(c.Local));
      ASSERT_TRUE(xUnit::SetFileDateTime(file_, kind, read));

      const struct stat st = Stat(file_);
      EXPECT_TRUE((kind == xUnit::LastWrite ? st.st_mtim : st.st_atim) == c.Restored);
      EXPECT_TRUE((kind == xUnit::LastWrite ? st.st_atim : st.st_mtim) == other) << "the other time moved";
      DateTimeFields restored = c.Local;
      restored.Second -= restored.Second % 2;
      restored.Millisecond = 0;
      EXPECT_EQ(Text(Decoded(xUnit::GetFileDateTime(file_, kind))), Text(restored));
    }
  }
}

// Local and UTC convert with the offset in effect now, as the platform's
// conversion does, not with the offset of the time's own season: a summer and
// a winter time read in the same run are shifted by the same amount, and each
// written back returns to its own instant.
TEST_F(FileTimeTest, ConversionUsesTheOffsetInEffectNowForEverySeason) {
  UseZone(CentralEurope);
  const time_t now = ::time(nullptr);
  struct tm nowLocal {};
  ASSERT_NE(localtime_r(&now, &nowLocal), nullptr);
  for (const struct timespec instant : {Utc(2021, 7, 1, 10, 0, 0, 0), Utc(2021, 1, 1, 10, 0, 0, 0)}) {
    SetTimes(file_, instant, instant);
    const DateTimeFields local = Decoded(xUnit::GetFileDateTime(file_, xUnit::LastWrite));
    const struct timespec asUtc = Utc(local.Year, local.Month, local.Day, local.Hour, local.Minute, local.Second, 0);
    EXPECT_EQ(asUtc.tv_sec - instant.tv_sec, nowLocal.tm_gmtoff) << Text(local);

    ASSERT_TRUE(xUnit::SetFileDateTime(file_, xUnit::LastWrite, xUnit::GetFileDateTime(file_, xUnit::LastWrite)));
    EXPECT_TRUE(Stat(file_).st_mtim == instant);
  }
}

TEST_F(FileTimeTest, RefusedValuesChangeNothing) {
  const struct stat before = Stat(file_);
  const double refused[] = {
      0.0,
      Value(Fields(1979, 12, 31, 23, 59, 59, 999)),
      Value(Fields(2108, 1, 1, 0, 0, 0, 0)),
      -1.5,
      std::numeric_limits<double>::quiet_NaN(),
      1e300,
  };
  for (const double value : refused) {
    for (const xUnit::FileTimeKind kind : {xUnit::Creation, xUnit::LastWrite, xUnit::LastAccess}) {
      EXPECT_FALSE(xUnit::SetFileDateTime(file_, kind, value)) << value << " kind " << int(kind);
    }
  }
  // Creation time cannot be set here at all, however good the value.
  EXPECT_FALSE(xUnit::SetFileDateTime(file_, xUnit::Creation, Value(Fields(2001, 1, 1, 0, 0, 0, 0))));
  const struct stat after = Stat(file_);
  EXPECT_TRUE(after.st_mtim == before.st_mtim);
  EXPECT_TRUE(after.st_atim == before.st_atim);

  // The edges of the range are accepted.
  EXPECT_TRUE(xUnit::SetFileDateTime(file_, xUnit::LastWrite, Value(Fields(1980, 1, 1, 0, 0, 0, 0))));
  EXPECT_TRUE(Stat(file_).st_mtim == Utc(1980, 1, 1, 0, 0, 0, 0));
  EXPECT_TRUE(xUnit::SetFileDateTime(file_, xUnit::LastWrite, Value(Fields(2107, 12, 31, 23, 59, 59, 999))));
  EXPECT_TRUE(Stat(file_).st_mtim == Utc(2107, 12, 31, 23, 59, 58, 0));
}

TEST_F(FileTimeTest, ReadOnlyFileIsRefusedEvenForRoot) {
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
  const struct stat before = Stat(file_);
  const double value = Value(Fields(2001, 2, 3, 4, 5, 6, 0));
  EXPECT_FALSE(xUnit::SetFileDateTime(file_, xUnit::LastWrite, value));
  EXPECT_FALSE(xUnit::SetFileDateTime(file_, xUnit::LastAccess, value));
  const struct stat after = Stat(file_);
  EXPECT_TRUE(after.st_mtim == before.st_mtim);
  EXPECT_TRUE(after.st_atim == before.st_atim);
  // Any one write bit makes it writable again.
  ASSERT_EQ(::chmod(file_.c_str(), 0464), 0);
  EXPECT_TRUE(xUnit::SetFileDateTime(file_, xUnit::LastWrite, value));
}

// Setting a time takes owning the file, not being allowed to write it: the
// owner of a file that only its group may write (0464) sets its times. Run as
// the file's owner, and that is a user other than root when the tests run as
// root (root could set them either way).
TEST_F(FileTimeTest, OwnerSetsTimesWithoutWritePermission) {
  ASSERT_EQ(::chmod(file_.c_str(), 0464), 0);
  const double value = Value(Fields(2001, 2, 3, 4, 5, 6, 0));
  if (::geteuid() != 0) {
    EXPECT_TRUE(xUnit::SetFileDateTime(file_, xUnit::LastWrite, value));
  } else {
    constexpr uid_t nobody = 65534;
    ASSERT_EQ(::chown(file_.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool set = ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0 &&
                       xUnit::SetFileDateTime(file_, xUnit::LastWrite, value);
      ::_exit(set ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  EXPECT_TRUE(Stat(file_).st_mtim == Utc(2001, 2, 3, 4, 5, 6, 0));
}

TEST_F(FileTimeTest, EntriesOtherThanFiles) {
  // Nothing there: no time, nothing set, nothing created.
  const std::string missing = dir_ / "missing.exe";
  for (const xUnit::FileTimeKind kind : {xUnit::Creation, xUnit::LastWrite, xUnit::LastAccess}) {
    EXPECT_EQ(xUnit::GetFileDateTime(missing, kind), 0.0);
  }
  EXPECT_FALSE(xUnit::SetFileDateTime(missing, xUnit::LastWrite, Value(Fields(2001, 1, 1, 0, 0, 0, 0))));
  EXPECT_NE(::access(missing.c_str(), F_OK), 0);

  // A directory has times to read but is not a file to set.
  const std::string sub = dir_ / "sub";
  ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
  SetTimes(sub, Utc(2012, 2, 2, 2, 2, 2, 0), Utc(2013, 3, 3, 3, 3, 4, 500'000'000));
  EXPECT_EQ(Text(Decoded(xUnit::GetFileDateTime(sub, xUnit::LastWrite))), Text(Fields(2013, 3, 3, 3, 3, 4, 500)));
  EXPECT_EQ(Text(Decoded(xUnit::GetFileDateTime(sub, xUnit::LastAccess))), Text(Fields(2012, 2, 2, 2, 2, 2, 0)));
  EXPECT_FALSE(xUnit::SetFileDateTime(sub, xUnit::LastWrite, Value(Fields(2001, 1, 1, 0, 0, 0, 0))));

  // A FIFO with no reader must neither block the call nor take a new time.
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const struct stat fifoBefore = Stat(fifo);
  EXPECT_FALSE(xUnit::SetFileDateTime(fifo, xUnit::LastWrite, Value(Fields(2001, 1, 1, 0, 0, 0, 0))));
  EXPECT_TRUE(Stat(fifo).st_mtim == fifoBefore.st_mtim);
}

TEST_F(FileTimeTest, CreationTimeIsTheBirthTimeWhereOneIsKept) {
  struct statx stx {};
  ASSERT_EQ(::statx(AT_FDCWD, file_.c_str(), 0, STATX_BTIME, &stx), 0);
  const double creation = xUnit::GetFileDateTime(file_, xUnit::Creation);
  if ((stx.stx_mask & STATX_BTIME) == 0) {
    EXPECT_EQ(creation, 0.0);
    return;
  }
  const time_t seconds = stx.stx_btime.tv_sec;
  struct tm utc {};
  ASSERT_NE(gmtime_r(&seconds, &utc), nullptr);
  EXPECT_EQ(Text(Decoded(creation)), Text(Fields(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                                                 utc.tm_min, utc.tm_sec, int(stx.stx_btime.tv_nsec / 1'000'000))));
}

TEST_F(FileTimeTest, FileExistsOnlyForRegularFiles) {
  const std::string sub = dir_ / "sub";
  const std::string fifo = dir_ / "fifo";
  const std::string link = dir_ / "link";
  ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(::symlink(file_.c_str(), link.c_str()), 0);
  EXPECT_TRUE(xUnit::FileExists(file_));
  EXPECT_TRUE(xUnit::FileExists(link));
  EXPECT_FALSE(xUnit::FileExists(sub));
  EXPECT_FALSE(xUnit::FileExists(fifo));
  EXPECT_FALSE(xUnit::FileExists(dir_ / "missing"));
  EXPECT_FALSE(xUnit::FileExists("/dev/null"));
}

// An instant is the file system's own UTC time: read exactly, with its
// nanoseconds, and set back on the even second at or before it whatever the
// zone says, within the MS-DOS years only; a birth time cannot be set.
TEST_F(FileTimeTest, InstantsIgnoreTheZoneAndKeepTheTwoSecondCut) {
  UseZone(CentralEurope);
  const struct timespec written = Utc(2021, 3, 28, 1, 59, 59, 700'000'000);  // the hour of the spring switch
  SetTimes(file_, Utc(2015, 3, 1, 8, 0, 1, 1), written);
  xUnit::FileInstant instant;
  ASSERT_TRUE(xUnit::GetFileInstant(file_, xUnit::LastWrite, instant));
  EXPECT_EQ(instant.Seconds, written.tv_sec);
  EXPECT_EQ(instant.Nanoseconds, written.tv_nsec);

  UseZone(FixedPlusEight);
  SetTimes(file_, Utc(2015, 3, 1, 8, 0, 1, 1), Utc(2010, 1, 1, 0, 0, 0, 0));
  ASSERT_TRUE(xUnit::SetFileInstant(file_, xUnit::LastWrite, instant));
  EXPECT_TRUE(Stat(file_).st_mtim == Utc(2021, 3, 28, 1, 59, 58, 0));
  EXPECT_TRUE(Stat(file_).st_atim == Utc(2015, 3, 1, 8, 0, 1, 1));

  xUnit::FileInstant early;
  early.Seconds = Utc(1979, 12, 31, 12, 0, 0, 0).tv_sec;
  EXPECT_FALSE(xUnit::SetFileInstant(file_, xUnit::LastAccess, early));
  EXPECT_FALSE(xUnit::SetFileInstant(file_, xUnit::Creation, instant));
  EXPECT_FALSE(xUnit::SetFileInstant(dir_ / "missing", xUnit::LastWrite, instant));
  EXPECT_TRUE(Stat(file_).st_atim == Utc(2015, 3, 1, 8, 0, 1, 1));
  EXPECT_FALSE(xUnit::GetFileInstant(dir_ / "missing", xUnit::LastWrite, instant));
}

}  // namespace
