// The trailing directory separator of a path, a path's directory and
// file-name parts, and the trimming of a path text.
#include "xUnit.h"

namespace xUnit {

std::string TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

namespace {

// Where the file-name part begins. Windows paths are GBK text that may hold
// a drive colon: they are walked from the start, a lead byte taking the byte
// after it along. POSIX paths are bytes in whatever encoding the file system
// keeps (often UTF-8, whose bytes a GBK walk would pair wrongly); there only
// '/' separates, a byte that is never part of a GBK or UTF-8 character.
std::size_t FileNameStart(const std::string& path) {
  if (PathDelimiter != '\\') {
    const std::size_t separator = path.rfind(PathDelimiter);
    return separator == std::string::npos ? 0 : separator + 1;
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (byte >= 0x81 && byte <= 0xFE && i + 1 < path.size()) {
      ++i;
    } else if (byte == '\\' || byte == ':') {
      start = i + 1;
    }
  }
  return start;
}

// True when the path's last character is the separator. On POSIX that is its
// last byte ('/' is part of no GBK or UTF-8 character). On Windows the path is
// walked as GBK from its start: a double-byte character whose trail byte is
// 0x5C (such as 淺) ends a name, not a directory.
bool EndsInDelimiter(const std::string& path) {
  if (path.empty() || path.back() != PathDelimiter) return false;
  if (PathDelimiter != '\\') return true;
  std::size_t i = 0;
  while (i + 1 < path.size()) {
    const auto byte = static_cast<unsigned char>(path[i]);
    i += byte >= 0x81 && byte <= 0xFE ? 2 : 1;
  }
  return i == path.size() - 1;
}

}  // namespace

void FixPathDelimiter(std::string& path, bool include) {
  if (path.empty()) return;
  // Only one separator is added or removed, however many already stand at
  // the end.
  const bool endsInDelimiter = EndsInDelimiter(path);
  if (include && !endsInDelimiter) {
    path.push_back(PathDelimiter);
  } else if (!include && endsInDelimiter) {
    path.pop_back();
  }
}

std::string DirectoryPart(const std::string& path) { return path.substr(0, FileNameStart(path)); }

std::string FileNamePart(const std::string& path) { return path.substr(FileNameStart(path)); }

}  // namespace xUnit
