// Files and timestamps on POSIX. The file system keeps UTC; date-time values
// are local. Both directions use the one offset from UTC in effect when the
// conversion runs, whatever the season of the time converted, so a time read
// and written back within one run lands on the same instant, less the
// two-second cut of the MS-DOS form, and no local time is ever ambiguous.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "xUnit.h"
#include "xUnitTime.h"

namespace xUnit {

const char PathDelimiter = '/';

namespace {

// A regular file with no write permission bit at all is read-only: it binds
// every user, root too, as a read-only attribute would.
bool IsReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// The local offset from UTC in seconds, as it stands now.
long CurrentUtcOffset() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  return localtime_r(&now, &local) != nullptr ? local.tm_gmtoff : 0;
}

DateTime LocalValue(const struct statx_timestamp& ts) {
  const time_t seconds = static_cast<time_t>(ts.tv_sec) + CurrentUtcOffset();
  struct tm local {};
  if (gmtime_r(&seconds, &local) == nullptr) return 0;
  DateTimeFields fields;
  fields.Year = local.tm_year + 1900;
  fields.Month = local.tm_mon + 1;
  fields.Day = local.tm_mday;
  fields.Hour = local.tm_hour;
  fields.Minute = local.tm_min;
  // A leap second (60) is folded into the one before it.
  fields.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
  fields.Millisecond = static_cast<int>(ts.tv_nsec / 1'000'000);
  DateTime value = 0;
  // A time whose local year lies outside 1..9999 has no value: "no time".
  return EncodeDateTime(fields, value) ? value : 0;
}

// The UTC instant of local calendar fields, whole seconds.
bool LocalToUtc(const DateTimeFields& fields, time_t& utc) {
  struct tm local {};
  local.tm_year = fields.Year - 1900;
  local.tm_mon = fields.Month - 1;
  local.tm_mday = fields.Day;
  local.tm_hour = fields.Hour;
  local.tm_min = fields.Minute;
  local.tm_sec = fields.Second;
  const time_t result = ::timegm(&local);
  // -1 is also a real instant (1969-12-31 23:59:59 UTC) but lies far before
  // 1980, the first year that reaches here.
  if (result == static_cast<time_t>(-1)) return false;
  utc = result - CurrentUtcOffset();
  return true;
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

DateTime GetFileDateTime(const std::string& path, FileTimeKind kind) {
  if (kind != Creation && kind != LastWrite && kind != LastAccess) return 0;
  struct statx stx {};
  const unsigned mask = STATX_MTIME | STATX_ATIME | (kind == Creation ? STATX_BTIME : 0u);
  // Any kind of entry counts here, a directory as much as a file.
  if (statx(AT_FDCWD, path.c_str(), 0, mask, &stx) != 0) return 0;
  switch (kind) {
    case Creation:
      // Not every file system keeps a birth time; without one there is no time.
      return (stx.stx_mask & STATX_BTIME) != 0 ? LocalValue(stx.stx_btime) : 0;
    case LastWrite:
      return LocalValue(stx.stx_mtime);
    case LastAccess:
      return LocalValue(stx.stx_atime);
  }
  return 0;
}

bool SetFileDateTime(const std::string& path, FileTimeKind kind, DateTime value) {
  // O_NONBLOCK and O_NOCTTY keep a FIFO or a terminal at the path from
  // blocking or adopting the process; such entries are refused below anyway.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;

  bool result = false;
  struct stat st {};
  DateTimeFields fields;
  DateTimeFields dosFields;
  std::uint16_t dosDate = 0;
  std::uint16_t dosTime = 0;
  time_t utc = 0;
  // A birth time cannot be set here; only the two others can.
  if ((kind == LastWrite || kind == LastAccess) && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      !IsReadOnly(st) && DecodeDateTime(value, fields) && FieldsToDosDateTime(fields, dosDate, dosTime) &&
      DosDateTimeToFields(dosDate, dosTime, dosFields) && LocalToUtc(dosFields, utc)) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = times[0];
    struct timespec& chosen = kind == LastAccess ? times[0] : times[1];
    chosen.tv_sec = utc;
    chosen.tv_nsec = 0;
    result = ::futimens(fd, times) == 0;
  }
  ::close(fd);
  return result;
}

}  // namespace xUnit

namespace xUnit {

std::filesystem::path NativePath(const std::string& path) { return std::filesystem::path(path); }

}  // namespace xUnit
