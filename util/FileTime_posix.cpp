// Files and timestamps on POSIX. The file system keeps UTC; date-time values
// are local. Both directions use the one offset from UTC in effect when the
// conversion runs, whatever the season of the time converted, so a time read
// and written back within one run lands on the same instant, less the
// two-second cut of the MS-DOS form, and no local time is ever ambiguous,
// as long as the offset does not change in between. A FileInstant stays in
// UTC and needs no offset, so it survives such a change.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "xUnit.h"
#include "FileHelpers.h"
#include "DateTime.h"

namespace xUnit {

const char PathDelimiter = '/';

namespace {

// The local offset from UTC in seconds, as it stands now.
long CurrentUtcOffset() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  return localtime_r(&now, &local) != nullptr ? local.tm_gmtoff : 0;
}

DateTime LocalValue(const FileInstant& instant) {
  const time_t seconds = static_cast<time_t>(instant.Seconds) + CurrentUtcOffset();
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
  fields.Millisecond = static_cast<int>(instant.Nanoseconds / 1'000'000);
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

// Sets the last-write or last-access time of the file at path to the UTC
// second utc. A birth time cannot be set here, so kind 1 always fails.
bool SetTimeAt(const std::string& path, FileTimeKind kind, time_t utc) {
  if (kind != LastWrite && kind != LastAccess) return false;
  // Opened for reading only: setting a time asks to own the file, not to be
  // allowed to write it, so the owner of a file at mode 0464 may set its
  // times. A file with no write bit at all counts as read-only and is refused
  // below, for its owner and for root alike. O_NONBLOCK and O_NOCTTY keep a
  // FIFO or a terminal at the path from blocking or adopting the process;
  // such entries are refused below anyway.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  bool result = false;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !IsReadOnlyMode(st.st_mode)) {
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

}  // namespace

bool IsReadOnlyMode(unsigned mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

bool ReadExactlyAt(int fd, std::uint64_t offset, void* buffer, std::size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const ssize_t got = ::pread(fd, out, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the end of the file came first
    out += got;
    offset += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool GetFileInstant(const std::string& path, FileTimeKind kind, FileInstant& instant) {
  if (kind != Creation && kind != LastWrite && kind != LastAccess) return false;
  struct statx stx {};
  const unsigned mask = STATX_MTIME | STATX_ATIME | (kind == Creation ? STATX_BTIME : 0u);
  // Any kind of entry counts here, a directory as much as a file.
  if (statx(AT_FDCWD, path.c_str(), 0, mask, &stx) != 0) return false;
  const struct statx_timestamp* chosen = &stx.stx_mtime;
  if (kind == LastAccess) chosen = &stx.stx_atime;
  if (kind == Creation) {
    // Not every file system keeps a birth time; without one there is no time.
    if ((stx.stx_mask & STATX_BTIME) == 0) return false;
    chosen = &stx.stx_btime;
  }
  instant.Seconds = chosen->tv_sec;
  instant.Nanoseconds = static_cast<std::int32_t>(chosen->tv_nsec);
  return true;
}

DateTime LocalDateTime(const FileInstant& instant) { return LocalValue(instant); }

DateTime GetFileDateTime(const std::string& path, FileTimeKind kind) {
  FileInstant instant;
  return GetFileInstant(path, kind, instant) ? LocalValue(instant) : 0;
}

bool SetFileDateTime(const std::string& path, FileTimeKind kind, DateTime value) {
  DateTimeFields fields;
  DateTimeFields dosFields;
  std::uint16_t dosDate = 0;
  std::uint16_t dosTime = 0;
  time_t utc = 0;
  return DecodeDateTime(value, fields) && FieldsToDosDateTime(fields, dosDate, dosTime) &&
         DosDateTimeToFields(dosDate, dosTime, dosFields) && LocalToUtc(dosFields, utc) &&
         SetTimeAt(path, kind, utc);
}

bool SetFileInstant(const std::string& path, FileTimeKind kind, const FileInstant& instant) {
  // The same range as the MS-DOS form of SetFileDateTime, judged on the
  // instant's local date.
  DateTimeFields fields;
  if (!DecodeDateTime(LocalValue(instant), fields) || fields.Year < 1980 || fields.Year > 2107) return false;
  // Offsets from UTC are whole minutes, so the even second in UTC is the
  // even second in local time too.
  const time_t even = static_cast<time_t>(instant.Seconds - (instant.Seconds % 2 + 2) % 2);
  return SetTimeAt(path, kind, even);
}

}  // namespace xUnit

namespace xUnit {

std::filesystem::path NativePath(const std::string& path) { return std::filesystem::path(path); }

}  // namespace xUnit
