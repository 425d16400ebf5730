// Telling the .ini line's encoding: well-formed UTF-8 is UTF-8, anything else
// (GBK text, which almost never forms valid UTF-8) is GBK.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "locate/IniLine.h"

namespace {

TEST(IniLine, OnlyWellFormedUtf8IsUtf8) {
  const std::pair<std::string, bool> cases[] = {
      {"/plain/ascii", true},
      {"\xE6\xB8\xB8\xE6\x88\x8F", true},          // 游戏
      {"\xF0\x9F\x8E\xAE", true},                  // a four-byte character
      {"\xD3\xCE\xCF\xB7", false},                 // 游戏 in GBK
      {"C:\\t\\\xD3\xCE\xCF\xB7\x9C\x5C", false},  // ...淺, whose trail byte is a backslash
      {"\xC0\xAF", false},                         // an overlong '/'
      {"\xED\xA0\x80", false},                     // a surrogate
      {"\xF4\x90\x80\x80", false},                 // beyond U+10FFFF
      {"\xE6\xB8", false},                         // cut short
      {"\x80", false},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(Adjustor::IsValidUtf8(text), valid) << text;
    const auto line = Adjustor::FirstIniLine(text + "\r\nsecond");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Text, text);
    EXPECT_EQ(line->Encoding, valid ? Adjustor::TextEncoding::Utf8 : Adjustor::TextEncoding::Gbk) << text;
  }
}

TEST(IniLine, AMarkAloneOrNoBytesIsNoLine) {
  for (const std::string content : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "\xFF\xFE\x41"}) {
    EXPECT_FALSE(Adjustor::FirstIniLine(content)) << content.size() << " bytes";
  }
}

TEST(IniLine, QuotesAroundTheWholePathAreDropped) {
  const std::pair<std::string, std::string> cases[] = {
      {" \"C:\\Games\\Tk\" \t", "C:\\Games\\Tk"},
      {"\"/a b/c\"", "/a b/c"},
      {"\"", "\""},
      {"\"\"", ""},
      {"/a\"b\"", "/a\"b\""},
      {"\"/only/opening", "\"/only/opening"},
  };
  for (const auto& [line, directory] : cases) EXPECT_EQ(Adjustor::DirectoryOfLine(line), directory) << line;
}

// A sample .ini put beside the program as shipped names no directory (its
// first line is empty), so the search goes on as without it.
TEST(IniLine, TheShippedSamplesNameNoDirectory) {
  for (const char* name : {"tervas-adjustor.ini", "tervas-adjustor-posix.ini"}) {
    std::ifstream in(std::string(ADJUSTOR_PACKAGING_DIR) + "/" + name, std::ios::binary);
    ASSERT_TRUE(in.is_open()) << name;
    std::ostringstream content;
    content << in.rdbuf();
    ASSERT_GT(content.str().size(), 100u) << name << " explains itself below its first line";
    const auto line = Adjustor::FirstIniLine(content.str());
    ASSERT_TRUE(line) << name;
    EXPECT_EQ(Adjustor::DirectoryOfLine(line->Text), "") << name;
  }
}

}  // namespace
