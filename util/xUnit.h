// xUnit: small helpers shared by the game-data module and the application:
// the product version text of an executable, the trailing path separator, and
// reading and setting one of a file's three timestamps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace xUnit {

// The platform's directory separator: '/' on POSIX, '\\' on Windows.
extern const char PathDelimiter;

// A local date-time: whole days since 1899-12-30, the time of day as the
// fraction of 24 hours. Milliseconds are kept. 0 also means "no time".
using DateTime = double;

enum FileTimeKind : std::uint8_t {
  Creation = 1,
  LastWrite = 2,
  LastAccess = 3,
};

// The product version text of the executable at fileName, trimmed of bytes
// 0..32 at both ends; when there is none, the file-name part of fileName.
std::string GetProductVersion(const std::string& fileName);

// include true: the path ends in one separator afterwards (an empty path
// stays empty). include false: one trailing separator is removed. The last
// character decides, not the last byte: on Windows a GBK character whose
// trail byte is 0x5C (such as 淺) is no separator.
void FixPathDelimiter(std::string& path, bool include);

// The directory part of a path: everything up to and including its last
// separator (on Windows a backslash or a drive colon), empty when there is
// none; and the file-name part, everything after it. On Windows a path is GBK
// text, walked from its start character by character, so the trail byte of a
// double-byte character (such as the 0x5C of some characters) separates
// nothing.
std::string DirectoryPart(const std::string& path);
std::string FileNamePart(const std::string& path);

// The text without its leading and trailing blanks and control bytes (every
// byte of value 0 to 32), as a path read from a settings line or a version
// text is taken.
std::string TrimBlanks(std::string_view text);

// The path as the platform's file system names it, for the standard library's
// file operations: the bytes as they are on POSIX, the GBK text as wide
// characters on Windows (a text that is no valid GBK names nothing: empty).
std::filesystem::path NativePath(const std::string& path);

// True when a regular file exists at path (a directory, FIFO or device at the
// path does not count).
bool FileExists(const std::string& path);

// The selected timestamp of the file at path in local time; 0 when nothing
// exists there.
DateTime GetFileDateTime(const std::string& path, FileTimeKind kind);

// Sets the selected timestamp of the file at path to value (local time),
// passed through the MS-DOS date and time form: even seconds, 1980 to 2107.
// The other two timestamps stay as they are. True when it was set.
bool SetFileDateTime(const std::string& path, FileTimeKind kind, DateTime value);

// A file time as the file system keeps it: an instant in UTC, seconds and
// nanoseconds since 1970-01-01 00:00 UTC. Unlike a DateTime it does not
// depend on the local offset from UTC, which may change while the program
// runs (a daylight-saving switch), so it is what a time captured now and put
// back later is kept as.
struct FileInstant {
  std::int64_t Seconds = 0;
  std::int32_t Nanoseconds = 0;  // 0..999999999
};

// The selected timestamp of the file at path. False when nothing exists there
// or the file system keeps no such time.
bool GetFileInstant(const std::string& path, FileTimeKind kind, FileInstant& instant);

// The local date-time value of an instant, with the offset from UTC in effect
// now; 0 when it has none (a local year outside 1..9999).
DateTime LocalDateTime(const FileInstant& instant);

// Sets the selected timestamp of the file at path to instant, cut to the even
// second at or before it, exactly the instant and precision that
// SetFileDateTime gives a value read within an unchanged offset. An instant
// whose local date lies outside 1980..2107 is refused, as there. The other
// two timestamps stay as they are. True when it was set.
bool SetFileInstant(const std::string& path, FileTimeKind kind, const FileInstant& instant);

}  // namespace xUnit
