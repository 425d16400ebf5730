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
                    KeyCase{"ControlWithoutLetter", "\x1c", UnknownKey, 1}, KeyCase{"Nul", std::string(1, '\0'), UnknownKey, 1},
                    KeyCase{"Comma", ",", 188, 1},
                    // Ctrl+letter is the letter, except where the byte is another key's.
                    KeyCase{"CtrlA", "\x01", 65, 1}, KeyCase{"CtrlD", "\x04", 68, 1}, KeyCase{"CtrlS", "\x13", 83, 1},
                    KeyCase{"CtrlQ", "\x11", 81, 1}, KeyCase{"CtrlY", "\x19", 89, 1}, KeyCase{"CtrlZByte", "\x1a", 90, 1},
                    KeyCase{"CtrlH", "\x08", 8, 1}, KeyCase{"CtrlI", "\t", 9, 1}, KeyCase{"CtrlJ", "\n", 13, 1},
                    KeyCase{"CtrlM", "\r", 13, 1},
                    // Shifted digit-row symbols never count as digits.
                    KeyCase{"Exclamation", "!", UnknownKey, 1}, KeyCase{"Asterisk", "*", UnknownKey, 1},
                    // Esc followed by a key that starts no sequence: that key with Alt.
                    KeyCase{"AltX", "\x1bx", 88, 2}, KeyCase{"AltShiftY", "\x1bY", 89, 2},
                    KeyCase{"AltDigit", "\x1b" "1", 49, 2}, KeyCase{"AltEnter", "\x1b\r", 13, 2},
                    KeyCase{"AltCtrlS", "\x1b\x13", 83, 2}, KeyCase{"AltBackspace", "\x1b\x7f", 8, 2},
                    KeyCase{"AltUp", "\x1b\x1b[A", 38, 4}, KeyCase{"AltChinese", "\x1b\xe4\xb8\xad", UnknownKey, 4},
                    // Two Esc keys: the first is Esc on its own.
                    KeyCase{"EscEsc", "\x1b\x1bx", 27, 1},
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
                    KeyCase{"BrokenGb18030BeforeEnter", "\x81\x30\r\r", UnknownKey, 2, InputCoding::Gbk},
                    KeyCase{"BrokenGb18030BeforeEsc", "\x81\x30\x81\x1b[A", UnknownKey, 3, InputCoding::Gbk},
                    // Only the first key is taken; the rest stays queued.
                    KeyCase{"TypedAhead", "ab", 65, 1}, KeyCase{"SequenceThenKey", "\x1b[Bq", 40, 3},
                    // Sequences that are no key are consumed whole and give no code.
                    KeyCase{"LongParameters", "\x1b[" + std::string(40, '1') + "y" "9", UnknownKey, 43},
                    KeyCase{"DeviceAttributes", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c" "2", UnknownKey, 35},
                    KeyCase{"OldMouse", "\x1b[M 19" "1", UnknownKey, 6}, KeyCase{"OldMouseHighBytes", "\x1b[M\xe4\xb8\xad", UnknownKey, 6},
                    KeyCase{"SgrMouse", "\x1b[<0;12;5M", UnknownKey, 10},
                    KeyCase{"PasteStart", "\x1b[200~" "12", PasteStart, 6}, KeyCase{"PasteEnd", "\x1b[201~", PasteEnd, 6},
                    KeyCase{"WithIntermediate", "\x1b[1 q", UnknownKey, 5},
                    KeyCase{"OscBell", "\x1b]11;rgb:0000/0000/0000\x07" "1", UnknownKey, 24},
                    KeyCase{"OscSt", "\x1b]0;title\x1b\\" "1", UnknownKey, 11},
                    KeyCase{"DcsSt", "\x1bP1$r0m\x1b\\", UnknownKey, 9},
                    KeyCase{"ApcSt", "\x1b_abc\x1b\\", UnknownKey, 7},
                    KeyCase{"StringCutByEsc", "\x1b]0;t\x1b[A", UnknownKey, 5},
                    KeyCase{"BrokenCsi", "\x1b[12\x03", UnknownKey, 4},
                    KeyCase{"KeypadText", "\x1bOk", 107, 3}),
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
                                         UnfinishedCase{"AltBracket", "\x1b[", 219},
                                         UnfinishedCase{"CsiParameters", "\x1b[1;5", UnknownKey},
                                         UnfinishedCase{"AltO", "\x1bO", 79},
                                         UnfinishedCase{"AltCloseBracket", "\x1b]", 221},
                                         UnfinishedCase{"AltShiftP", "\x1bP", 80},
                                         UnfinishedCase{"OscText", "\x1b]0;tit", UnknownKey},
                                         UnfinishedCase{"OldMouseHalf", "\x1b[M 1", UnknownKey},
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

// A sequence longer than the decoder looks at is cut there; the cut says
// what kind of rest to skip, and skipping finds the sequence's end.
TEST(KeyDecoder, OverlongSequenceIsCutAndItsRestSkipped) {
  const std::string csi = "\x1b[" + std::string(MaxSequenceLength, '1');
  DecodedKey key = DecodeKey(csi, true, InputCoding::Utf8);
  ASSERT_EQ(key.Result, DecodedKey::Key);
  EXPECT_EQ(key.Code, UnknownKey);
  EXPECT_EQ(key.Length, MaxSequenceLength);
  EXPECT_EQ(key.Rest, SequenceRest::Control);

  const std::string osc = "\x1b]" + std::string(MaxSequenceLength, 'x');
  EXPECT_EQ(DecodeKey(osc, true, InputCoding::Utf8).Rest, SequenceRest::String);
}

TEST(KeyDecoder, SkippingARestStopsAtTheSequencesEnd) {
  struct Case {
    SequenceRest rest;
    std::string bytes;
    std::size_t length;
    bool finished;
  };
  const Case cases[] = {
      {SequenceRest::Control, "1;2;3", 5, false}, {SequenceRest::Control, "12~y", 3, true},
      {SequenceRest::Control, "12\x1b[A", 2, true}, {SequenceRest::String, "abc", 3, false},
      {SequenceRest::String, "ab\x07y", 3, true}, {SequenceRest::String, "ab\x1b\\y", 4, true},
      {SequenceRest::String, "ab\x1b[A", 2, true}, {SequenceRest::String, "ab\x1b", 2, false},
      {SequenceRest::None, "y", 0, true},
  };
  for (const Case& c : cases) {
    const SkippedRest skipped = SkipRest(c.bytes, c.rest);
    EXPECT_EQ(skipped.Length, c.length) << c.bytes;
    EXPECT_EQ(skipped.Finished, c.finished) << c.bytes;
  }
}

// What a key types into a line: printable characters and the keypad's
// digits and operators; Ctrl+letters and editing keys type nothing.
TEST(KeyDecoder, TypedText) {
  const std::pair<std::string, std::string> cases[] = {
      {"a", "a"}, {"$", "$"}, {" ", " "}, {"\x1bOq", "1"}, {"\x1bOm", "-"}, {"\x1bOM", ""},
      {"\x1b[D", ""}, {"\x15", ""}, {"\x1bx", "x"}, {"\xe4\xb8\xad", "\xe4\xb8\xad"}, {"\x7f", ""},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(DecodeKey(bytes, true, InputCoding::Utf8).TextView(), text) << bytes;
  EXPECT_EQ(DecodeKey("\x15", true, InputCoding::Utf8).Control, ControlU);
  EXPECT_EQ(DecodeKey("u", true, InputCoding::Utf8).Control, 0);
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

// The byte a one-byte key came as, by which the keys a terminal may turn
// into signals are known: Ctrl+C, Ctrl+\ and Ctrl+Z as sent; with Alt (Esc
// before it), a sequence or a character of several bytes, none.
TEST(KeyDecoder, OneByteKeysKeepTheirByte) {
  const std::pair<std::string, std::uint8_t> cases[] = {
      {"\x03", 0x03},   {"\x1c", 0x1c}, {"\x1a", 0x1a}, {"a", 'a'},        {"\x7f", 0x7f},
      {"\x1b\x03", 0},  {"\x1b", 0},    {"\x1b[A", 0},  {"\xe4\xb8\xad", 0},
  };
  for (const auto& [bytes, byte] : cases) {
    const DecodedKey key = DecodeKey(bytes, false, InputCoding::Utf8);
    ASSERT_EQ(key.Result, DecodedKey::Key) << testing::PrintToString(bytes);
    EXPECT_EQ(key.Byte, byte) << testing::PrintToString(bytes);
  }
}
