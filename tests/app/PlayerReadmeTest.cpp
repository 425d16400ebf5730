// The readme shipped to Windows players beside the program: a file Notepad
// opens as Unicode (UTF-8 with a byte order mark, CR LF line ends), Chinese
// first, then English, each half naming what a player needs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "CommandLine.h"

namespace {

std::string ReadReadme() {
  std::ifstream in(ADJUSTOR_PLAYER_README, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Well-formed UTF-8: lead bytes followed by the right number of continuation
// bytes, no overlong or surrogate forms.
bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(PlayerReadme, IsUtf8WithAByteOrderMarkAndCrLfLineEnds) {
  const std::string readme = ReadReadme();
  ASSERT_GT(readme.size(), 1000u);
  EXPECT_EQ(readme.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_TRUE(IsUtf8(readme));
  for (std::size_t i = 0; i < readme.size(); ++i) {
    if (readme[i] == '\n') {
      ASSERT_TRUE(i > 0 && readme[i - 1] == '\r') << "a bare LF at byte " << i;
    }
    if (readme[i] == '\r') {
      ASSERT_TRUE(i + 1 < readme.size() && readme[i + 1] == '\n') << "a bare CR at byte " << i;
    }
  }
  EXPECT_EQ(readme.substr(readme.size() - 2), "\r\n");
}

// Both halves say where the program goes, the .ini, the backup and its undo,
// every exit code and the minimum Windows; the Chinese one comes first.
TEST(PlayerReadme, ChineseThenEnglishEachWithWhatAPlayerNeeds) {
  const std::string readme = ReadReadme();
  const std::size_t chinese = readme.find(Utf8(u8"【中文说明】"));
  const std::size_t english = readme.find("[English]");
  ASSERT_NE(chinese, std::string::npos);
  ASSERT_NE(english, std::string::npos);
  ASSERT_LT(chinese, english);
  const std::string halves[] = {readme.substr(chinese, english - chinese), readme.substr(english)};
  for (const std::string& half : halves) {
    for (const std::string part : {"Main.exe", "tervas-adjustor.ini", "Main.exe.bak", "copy /y Main.exe.bak Main.exe",
                                   "Vista", "/?", "/show", "/export", "/import", "/restore"}) {
      EXPECT_NE(half.find(part), std::string::npos) << part << " in\n" << half;
    }
    for (const int code : {Adjustor::ExitOrderly, Adjustor::ExitUncaught, Adjustor::ExitFailure}) {
      EXPECT_NE(half.find("\r\n    " + std::to_string(code) + "  "), std::string::npos) << "exit code " << code;
    }
  }
}

}  // namespace
