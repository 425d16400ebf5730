// Text between GBK and the terminal's encoding.
#include "TextCodec.h"

#include <gtest/gtest.h>

using namespace wConsole::detail;

namespace {

TEST(TextCodec, GbkFamilyTerminalsGetTheBytesAsTheyAre) {
  for (const char* codeset : {"GBK", "gb2312", "GB18030"}) {
    TextCodec codec(codeset);
    EXPECT_TRUE(codec.PassesGbk()) << codeset;
    EXPECT_EQ(codec.Glyph(0xD6, 0xD0), "\xD6\xD0");
    EXPECT_EQ(codec.ToGbk("\xD6\xD0" "42"), "\xD6\xD0" "42");
    EXPECT_EQ(codec.Input(), InputCoding::Gbk);
  }
}

TEST(TextCodec, OtherTerminalsGetUtf8InExactlyTheCellsOfTheText) {
  for (const char* codeset : {"UTF-8", "ANSI_X3.4-1968", "ISO-8859-1"}) {
    TextCodec codec(codeset);
    EXPECT_FALSE(codec.PassesGbk()) << codeset;
    EXPECT_EQ(codec.Glyph(0xD6, 0xD0), "\xE4\xB8\xAD");  // a wide character: two columns
    EXPECT_EQ(codec.Glyph(0xA1, 0xA4), "\xC2\xB7 ");     // a narrow one is followed by a blank
    EXPECT_EQ(codec.Glyph(0xFE, 0xFE), "??");            // no such character
    EXPECT_EQ(codec.Glyph('A'), "A");
    EXPECT_EQ(codec.Glyph(0x1B), "?");
    EXPECT_EQ(codec.Glyph(0x7F), "?");
    EXPECT_EQ(codec.Glyph(0xD6), "?");  // a lead byte without its trail
  }
}

TEST(TextCodec, RunningTextKeepsLineBreaksOnlyWhenAsked) {
  TextCodec codec("UTF-8");
  EXPECT_EQ(codec.ToTerminal("T\xD6\xD0\xA1\xA4\x07\n"), "T\xE4\xB8\xAD\xC2\xB7??");
  EXPECT_EQ(codec.ToTerminal("a\r\nb", true), "a\r\nb");
}

TEST(TextCodec, TypedUtf8BecomesGbkAndWhatHasNoGbkFormAQuestionMark) {
  TextCodec codec("UTF-8");
  EXPECT_EQ(codec.ToGbk("\xE4\xB8\xAD" "42"), "\xD6\xD0" "42");
  EXPECT_EQ(codec.ToGbk("a\xF0\x9F\x98\x80" "b"), "a?b");  // an emoji
  EXPECT_EQ(codec.ToGbk("a\xFF" "b"), "a?b");              // not UTF-8 at all
  EXPECT_EQ(codec.ToGbk("ab\xE4\xB8"), "ab?");             // cut off
}

}  // namespace
