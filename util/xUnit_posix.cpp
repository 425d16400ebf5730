#include <sys/stat.h>

#include "xUnit.h"

namespace xUnit {

const char PathDelimiter = '/';

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

DateTime GetFileDateTime(const std::string&, FileTimeKind) { return 0; }

bool SetFileDateTime(const std::string&, FileTimeKind, DateTime) { return false; }

}  // namespace xUnit
