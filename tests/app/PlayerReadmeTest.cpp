// The readme shipped to Windows players beside the program: a file Notepad
// opens as Unicode (UTF-8 with a byte order mark, CR LF line ends), Chinese
// first, then English, each half naming what a player needs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Program.h"
#include "FileText.h"

namespace {

using AdjustorTest::ReadFile;

std::string ReadReadme() { return ReadFile(ADJUSTOR_PLAYER_README); }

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

// What Notepad opens as Unicode on every Windows: UTF-8 after a byte order
// mark, CR LF line ends.
void ExpectNotepadText(const std::string& text, const std::string& name) {
  ASSERT_GT(text.size(), 1000u) << name;
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << name;
  EXPECT_TRUE(IsUtf8(text)) << name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "a bare LF at byte " << i << " of " << name;
    }
    if (text[i] == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a bare CR at byte " << i << " of " << name;
    }
  }
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name;
}

TEST(PlayerReadme, IsUtf8WithAByteOrderMarkAndCrLfLineEnds) { ExpectNotepadText(ReadReadme(), "README.txt"); }

// The sample .ini explains itself below its empty first line, Chinese first,
// each half naming the file each of the two programs reads.
TEST(PlayerReadme, TheShippedIniExplainsItselfInChineseThenEnglish) {
  const std::string ini = ReadFile(std::string(ADJUSTOR_PACKAGING_DIR) + "/tervas-adjustor.ini");
  ExpectNotepadText(ini, "tervas-adjustor.ini");
  EXPECT_EQ(ini.substr(3, 2), "\r\n") << "the first line is empty";
  const std::size_t chinese = ini.find(Utf8(u8"第一行特意留空"));
  const std::size_t english = ini.find("The first line is left empty on purpose");
  ASSERT_NE(chinese, std::string::npos);
  ASSERT_NE(english, std::string::npos);
  ASSERT_LT(chinese, english);
  for (const std::string& half : {ini.substr(chinese, english - chinese), ini.substr(english)}) {
    for (const std::string part : {"Main.exe", "tervas-adjustor.exe", "tervas-adjustor.ini", "tervas-adjustor-32bit.exe",
                                   "tervas-adjustor-32bit.ini"}) {
      EXPECT_NE(half.find(part), std::string::npos) << part << " in\n" << half;
    }
  }
}

// Both halves say which of the two programs to take, where it goes, the .ini,
// the backup and its undo, the settings options, every exit code and the
// minimum Windows; the Chinese one comes first.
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
                                   "Vista", "/?", "/help", "/show", "/export", "/import", "/restore", "/dry-run",
                                   "tervas-adjustor.exe", "tervas-adjustor-32bit.exe", "tervas-adjustor-32bit.ini",
                                   "%ERRORLEVEL%", "patch_byte", "correction_bytes",
                                   "MIT", "LICENSE.txt", "54936", "65001", "UTF-8", "/SHOW", "--show", "255"}) {
      EXPECT_NE(half.find(part), std::string::npos) << part << " in\n" << half;
    }
    for (const int code : {Adjustor::ExitOrderly, Adjustor::ExitUncaught, Adjustor::ExitFailure, Adjustor::ExitStillDiffer}) {
      EXPECT_NE(half.find("\r\n    " + std::to_string(code) + "  "), std::string::npos) << "exit code " << code;
    }
  }
}

}  // namespace
