// Bytes from a terminal to key codes, and the key lists that filter them.
#include "KeyDecoder.h"

#include <gtest/gtest.h>

#include <string>

using namespace wConsole::detail;

namespace {

struct KeyCase {
  const char* name;
  std::string bytes;
  int code;
  std::size_t length;
  InputCoding coding = InputCoding::Utf8;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class DecodesKey : public testing::TestWithParam<KeyCase> {};

TEST_P(DecodesKey, FromCompleteBytes) {
  const KeyCase& c = GetParam();
  DecodedKey key = DecodeKey(c.bytes, true, c.coding);
  ASSERT_EQ(key.Result, DecodedKey::Key);
  EXPECT_EQ(key.Code, c.code);
  EXPECT_EQ(key.Length, c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DecodesKey,
    testing::Values(KeyCase{"LowerLetter", "s", 83, 1}, KeyCase{"UpperLetter", "S", 83, 1},
                    KeyCase{"LowerY", "y", 89, 1}, KeyCase{"Digit0", "0", 48, 1}, KeyCase{"Digit9", "9", 57, 1},
                    KeyCase{"CarriageReturn", "\r", 13, 1}, KeyCase{"LineFeed", "\n", 13, 1},
                    KeyCase{"Delete", "\x7f", 8, 1}, KeyCase{"Backspace", "\x08", 8, 1}, KeyCase{"Space", " ", 32, 1},
                    KeyCase{"Tab", "\t", 9, 1}, KeyCase{"CtrlL", "\x0c", RepaintRequest, 1},
                    KeyCase{"OtherControl", "\x04", UnknownKey, 1}, KeyCase{"Comma", ",", 188, 1},
                    // Shifted digit-row symbols never count as digits.
                    KeyCase{"Exclamation", "!", UnknownKey, 1}, KeyCase{"Asterisk", "*", UnknownKey, 1},
                    // Esc followed by a key that is no sequence: Esc alone.
                    KeyCase{"EscThenLetter", "\x1bx", 27, 1}, KeyCase{"EscEsc", "\x1b\x1b[A", 27, 1},
                    KeyCase{"Up", "\x1b[A", 38, 3}, KeyCase{"Down", "\x1b[B", 40, 3}, KeyCase{"Right", "\x1b[C", 39, 3},
                    KeyCase{"Left", "\x1b[D", 37, 3}, KeyCase{"UpApplication", "\x1bOA", 38, 3},
                    KeyCase{"CtrlUp", "\x1b[1;5A", 38, 6}, KeyCase{"Home", "\x1b[H", 36, 3},
                    KeyCase{"End", "\x1b[F", 35, 3}, KeyCase{"HomeTilde", "\x1b[1~", 36, 4},
                    KeyCase{"Insert", "\x1b[2~", 45, 4}, KeyCase{"DeleteKey", "\x1b[3~", 46, 4},
                    KeyCase{"PageUp", "\x1b[5~", 33, 4}, KeyCase{"PageDown", "\x1b[6~", 34, 4},
                    KeyCase{"F1", "\x1bOP", 112, 3}, KeyCase{"F4", "\x1bOS", 115, 3},
                    KeyCase{"F5", "\x1b[15~", 116, 5}, KeyCase{"F6", "\x1b[17~", 117, 5},
                    KeyCase{"F10", "\x1b[21~", 121, 5}, KeyCase{"F12", "\x1b[24~", 123, 5},
                    KeyCase{"F1LinuxConsole", "\x1b[[A", 112, 4}, KeyCase{"UnknownCsi", "\x1b[99~", UnknownKey, 5},
                    KeyCase{"Keypad0", "\x1bOp", 96, 3}, KeyCase{"Keypad7", "\x1bOw", 103, 3},
                    KeyCase{"Keypad9", "\x1bOy", 105, 3}, KeyCase{"KeypadEnter", "\x1bOM", 13, 3},
                    KeyCase{"KeypadMultiply", "\x1bOj", 106, 3}, KeyCase{"KeypadDivide", "\x1bOo", 111, 3},
                    KeyCase{"Utf8Chinese", "\xe4\xb8\xad" "a", UnknownKey, 3},
                    KeyCase{"Utf8TwoByte", "\xc3\xa9", UnknownKey, 2},
                    KeyCase{"BrokenUtf8", "\xe4" "a", UnknownKey, 1},
                    KeyCase{"GbkChinese", "\xd6\xd0" "a", UnknownKey, 2, InputCoding::Gbk},
                    KeyCase{"Gb18030FourByte", "\x81\x30\x81\x30", UnknownKey, 4, InputCoding::Gbk},
                    // Only the first key is taken; the rest stays queued.
                    KeyCase{"TypedAhead", "ab", 65, 1}, KeyCase{"SequenceThenKey", "\x1b[Bq", 40, 3}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

struct UnfinishedCase {
  const char* name;
  std::string bytes;
  int codeWhenNoMore;  // what the bytes make when nothing follows
};

void PrintTo(const UnfinishedCase& c, std::ostream* out) { *out << c.name; }

class UnfinishedKey : public testing::TestWithParam<UnfinishedCase> {};

// While more may follow the key is not decided; when nothing came within the
// wait, the bytes present are the key: a lone Esc is Esc, a broken sequence
// is no key of any list (never Esc).
TEST_P(UnfinishedKey, WaitsThenTakesWhatIsThere) {
  const UnfinishedCase& c = GetParam();
  EXPECT_EQ(DecodeKey(c.bytes, true, InputCoding::Utf8).Result, DecodedKey::Partial);
  DecodedKey key = DecodeKey(c.bytes, false, InputCoding::Utf8);
  ASSERT_EQ(key.Result, DecodedKey::Key);
  EXPECT_EQ(key.Code, c.codeWhenNoMore);
  EXPECT_EQ(key.Length, c.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Keys, UnfinishedKey,
                         testing::Values(UnfinishedCase{"LoneEsc", "\x1b", 27},
                                         UnfinishedCase{"CsiStart", "\x1b[", UnknownKey},
                                         UnfinishedCase{"CsiParameters", "\x1b[1;5", UnknownKey},
                                         UnfinishedCase{"Ss3Start", "\x1bO", UnknownKey},
                                         UnfinishedCase{"HalfUtf8", "\xe4\xb8", UnknownKey}),
                         [](const testing::TestParamInfo<UnfinishedCase>& info) { return info.param.name; });

TEST(KeyDecoder, NothingQueuedIsNoKey) {
  EXPECT_EQ(DecodeKey("", true, InputCoding::Utf8).Result, DecodedKey::Nothing);
}

// Esc typed, then a letter a moment later: the wait for a sequence ends with
// the Esc key, and the letter is the next key.
TEST(KeyDecoder, EscThenLetterTypedLater) {
  std::string queue = "\x1b";
  ASSERT_EQ(DecodeKey(queue, true, InputCoding::Utf8).Result, DecodedKey::Partial);
  DecodedKey esc = DecodeKey(queue, false, InputCoding::Utf8);
  EXPECT_EQ(esc.Code, 27);
  queue.erase(0, esc.Length);
  queue += "n";
  EXPECT_EQ(DecodeKey(queue, true, InputCoding::Utf8).Code, 78);
}

TEST(KeyDecoder, OverlongSequenceIsDroppedAsOneUnknownKey) {
  const std::string noise = "\x1b[" + std::string(40, '1');
  DecodedKey key = DecodeKey(noise, true, InputCoding::Utf8);
  ASSERT_EQ(key.Result, DecodedKey::Key);
  EXPECT_EQ(key.Code, UnknownKey);
  EXPECT_GT(key.Length, 2u);
}

TEST(KeyDecoder, KeypadDigitsMapOnlyWhenAsked) {
  for (int digit = 0; digit <= 9; ++digit) {
    EXPECT_EQ(MapKeypad(static_cast<std::uint8_t>(96 + digit), true), 48 + digit);
    EXPECT_EQ(MapKeypad(static_cast<std::uint8_t>(96 + digit), false), 96 + digit);
  }
  EXPECT_EQ(MapKeypad(106, true), 106);  // operators keep their codes
  EXPECT_EQ(MapKeypad(38, true), 38);    // and so do the keys without Num Lock
}

TEST(KeyDecoder, KeySetFilters) {
  const wConsole::KeySet yesNo = {89, 78, 27};
  EXPECT_TRUE(KeyAccepted(yesNo, 89));
  EXPECT_TRUE(KeyAccepted(yesNo, 27));
  EXPECT_FALSE(KeyAccepted(yesNo, 13));
  EXPECT_FALSE(KeyAccepted(yesNo, UnknownKey));
  EXPECT_TRUE(KeyAccepted({}, 16));
  EXPECT_TRUE(KeyAccepted({}, UnknownKey));
}

}  // namespace
