#include <gtest/gtest.h>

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

}  // namespace
