#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "xUnit.h"

namespace {

struct DelimiterCase {
  const char* Path;
  bool Include;
  const char* Expected;
};

TEST(FixPathDelimiter, AddsOrRemovesOneTrailingSeparator) {
  ASSERT_EQ(xUnit::PathDelimiter, '/');
  const DelimiterCase cases[] = {
      {"", true, ""},
      {"", false, ""},
      {"a", true, "a/"},
      {"a/", true, "a/"},
      {"a", false, "a"},
      {"a/", false, "a"},
      {"a//", false, "a/"},
      {"/", false, ""},
      {"/", true, "/"},
      {"/games/tk/", false, "/games/tk"},
      {"/games/tk", true, "/games/tk/"},
  };
  for (const DelimiterCase& c : cases) {
    std::string path = c.Path;
    xUnit::FixPathDelimiter(path, c.Include);
    EXPECT_EQ(path, c.Expected) << "path \"" << c.Path << "\", include " << c.Include;
  }
}

// Only '/' separates on POSIX, whatever the bytes around it: a UTF-8 name
// (日 is E6 97 A5) must not pair its last byte with the separator after it,
// as a GBK walk would.
TEST(PathParts, CutAtTheLastSlash) {
  const std::pair<std::string, std::string> cases[] = {
      {"/games/tk/tervas-adjustor", "/games/tk/"},
      {"/home/\xe6\x97\xa5/x", "/home/\xe6\x97\xa5/"},
      {"/home/\xe6\x97\xa5/", "/home/\xe6\x97\xa5/"},
      {"C:\\dir\\x", ""},
      {"plain", ""},
      {"", ""},
  };
  for (const auto& [path, directory] : cases) {
    EXPECT_EQ(xUnit::DirectoryPart(path), directory) << path;
    EXPECT_EQ(xUnit::FileNamePart(path), path.substr(directory.size())) << path;
  }
}

}  // namespace
