// The rule that turns a typed line into a number: every accepted form, and
// every way a line fails to be one (which gives -1).
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "settings/NumberRule.h"

namespace {

struct Case {
  std::string Line;
  std::int32_t Expected;
};

const Case Cases[] = {
    // The forms of 42.
    {"42", 42},
    {"   42", 42},
    {"+42", 42},
    {"042", 42},
    {"$2A", 42},
    {"$2a", 42},
    {"0x2a", 42},
    {"0X2A", 42},
    {"x2a", 42},
    {"X2A", 42},
    {" +42", 42},
    {"0000000000042", 42},
    {"$000000000002A", 42},
    // Not numbers.
    {"", -1},
    {" ", -1},
    {"42 ", -1},
    {"4 2", -1},
    {"4.0", -1},
    {"1e2", -1},
    {"-", -1},
    {"+", -1},
    {"$", -1},
    {"0x", -1},
    {"x", -1},
    {"$g", -1},
    {"0x-5", -1},
    {"- 5", -1},
    {"+ 42", -1},
    {"+-5", -1},
    {"--5", -1},
    {"\t5", -1},
    {"5\t", -1},
    {"00x1", -1},
    {"１２", -1},  // full-width digits (GBK bytes)
    {"\xff", -1},
    // Signs and zero.
    {"0", 0},
    {"00", 0},
    {"-0", 0},
    {"+0", 0},
    {"-7", -7},
    {"-$10", -16},
    {"-x10", -16},
    // Decimal limits: the value before each digit may not pass 214748364, the
    // result must fit 32 signed bits.
    {"2147483647", INT_MAX},
    {"2147483648", -1},
    {"2147483649", -1},
    {"2147483650", -1},
    {"-2147483648", INT_MIN},
    {"-2147483649", -1},
    {"99999999999", -1},
    {"-99999999999", -1},
    // Hexadecimal limits: eight significant digits, all 32 bits read as signed.
    {"$0FFFFFFF", 268435455},
    {"$7FFFFFFF", INT_MAX},
    {"$80000000", INT_MIN},
    {"-$80000000", INT_MIN},
    {"$FFFFFFFF", -1},
    {"-$FFFFFFFF", 1},
    {"0xFFFFFFFE", -2},
    {"$100000000", -1},
    {"-$100000000", -1},
    {"$1FFFFFFFF", -1},
};

class NumberRule : public testing::TestWithParam<Case> {};

TEST_P(NumberRule, ConvertsTheLine) {
  EXPECT_EQ(Adjustor::ParseNumber(GetParam().Line), GetParam().Expected) << "line \"" << GetParam().Line << "\"";
}

INSTANTIATE_TEST_SUITE_P(Lines, NumberRule, testing::ValuesIn(Cases));

}  // namespace
