// Shared by the game-data tests: file times set and read at known local
// moments, the release's table as the maker knows it, and the tests' shared
// temporary directory.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameFileMaker.h"
#include "TempDir.h"
#include "xData.h"

namespace GameDataTest {

using TestSupport::TempDir;

// A local calendar moment, the way the adjustor's date-time values count.
struct LocalMoment {
  int Year, Month, Day, Hour, Minute, Second, Millisecond;

  timespec ToTimespec() const {
    std::tm fields{};
    fields.tm_year = Year - 1900;
    fields.tm_mon = Month - 1;
    fields.tm_mday = Day;
    fields.tm_hour = Hour;
    fields.tm_min = Minute;
    fields.tm_sec = Second;
    fields.tm_isdst = -1;
    return timespec{std::mktime(&fields), static_cast<long>(Millisecond) * 1000000L};
  }

  // The date-time value of this moment: days since 1899-12-30 (the Unix
  // epoch is day 25569) in local time, converted with the UTC offset in
  // effect now; near enough to tell moments apart that lie months apart.
  double ToDateTime() const {
    const timespec exact = ToTimespec();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const double seconds = static_cast<double>(exact.tv_sec + local.tm_gmtoff);
    return 25569.0 + (seconds + Millisecond / 1000.0) / 86400.0;
  }

  // The same moment cut down to the even second, as a restored file time.
  timespec EvenSecond() const {
    timespec exact = ToTimespec();
    return timespec{exact.tv_sec - Second % 2, 0};
  }
};

inline bool SetTimes(const std::string& path, const timespec& lastAccess, const timespec& lastWrite) {
  const timespec times[2] = {lastAccess, lastWrite};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

inline struct stat StatOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}

inline std::vector<std::uint8_t> Contents(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(GameFileMaker::ReadWholeFile(path, bytes)) << path;
  return bytes;
}

inline std::string MakeFile(const TempDir& dir, const GameFileMaker::GameFileLayout& layout = {},
                            const std::string& name = "Main.exe") {
  const std::string path = dir / name;
  EXPECT_TRUE(GameFileMaker::WriteGameFile(path, layout)) << path;
  return path;
}

inline bool SameTable(const xData::ParameterTable& a, const xData::ParameterTable& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Offset != b[i].Offset || a[i].Value != b[i].Value) return false;
  }
  return true;
}

// How many descriptors the process holds open right now.
inline int OpenDescriptorCount() {
  int count = 0;
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    while (::readdir(fds) != nullptr) ++count;
    ::closedir(fds);
  }
  return count;
}

}  // namespace GameDataTest
