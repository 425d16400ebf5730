// Date-time values and calendar fields, and the MS-DOS form between them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DateTime.h"

namespace {

using xUnit::DateTimeFields;

// Missing time fields default to zero, so Fields(y, mo, d) is that day's midnight.
DateTimeFields Fields(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return {y, mo, d, h, mi, s, ms};
}

// Compares field by field so a failure names the field that differs.
void ExpectSameFields(const DateTimeFields& actual, const DateTimeFields& expected) {
  EXPECT_EQ(actual.Year, expected.Year);
  EXPECT_EQ(actual.Month, expected.Month);
  EXPECT_EQ(actual.Day, expected.Day);
  EXPECT_EQ(actual.Hour, expected.Hour);
  EXPECT_EQ(actual.Minute, expected.Minute);
  EXPECT_EQ(actual.Second, expected.Second);
  EXPECT_EQ(actual.Millisecond, expected.Millisecond);
}

struct KnownValue {
  DateTimeFields Fields;
  double Value;
};

// Values count days from 1899-12-30 with the time of day as the fraction: 1900-01-01 is 2, and
// 1900-03-01 is 2 + 31 + 28 = 61.
TEST(DateTimeValue, KnownDatesBothWays) {
  const KnownValue cases[] = {
      {Fields(1899, 12, 30), 0.0},
      {Fields(1899, 12, 29, 6), -1.25},  // days count back, the time of day forward
      {Fields(1900, 1, 1), 2.0},
      {Fields(1900, 3, 1), 61.0},  // 1900 is no leap year
      {Fields(1980, 1, 1), 29221.0},
      {Fields(2000, 1, 1, 12), 36526.5},
      {Fields(2024, 2, 29, 18), 45351.75},
      {Fields(2107, 12, 31), 75971.0},
      {Fields(9999, 12, 31), 2958465.0},
      {Fields(1, 1, 1), -693593.0},
  };
  for (const KnownValue& c : cases) {
    SCOPED_TRACE(c.Value);
    // A start value unlike any case shows whether EncodeDateTime wrote the result.
    double value = -9;
    ASSERT_TRUE(xUnit::EncodeDateTime(c.Fields, value));
    EXPECT_DOUBLE_EQ(value, c.Value);
    DateTimeFields back;
    ASSERT_TRUE(xUnit::DecodeDateTime(c.Value, back));
    ExpectSameFields(back, c.Fields);
  }
}

TEST(DateTimeValue, MillisecondsSurviveTheRoundTrip) {
  // Fractions of a day are inexact in binary; the time of day must still
  // come back to the very millisecond.
  for (int ms : {0, 1, 300, 700, 999}) {
    for (int second : {0, 58, 59}) {
      const DateTimeFields original = Fields(2021, 6, 15, 13, 45, second, ms);
      double value = 0;
      ASSERT_TRUE(xUnit::EncodeDateTime(original, value));
      DateTimeFields back;
      ASSERT_TRUE(xUnit::DecodeDateTime(value, back));
      ExpectSameFields(back, original);
    }
  }
  // A value a hair below midnight rounds into the next day.
  DateTimeFields next;
  // 44362 is midnight of 2021-06-15; a value 1e-10 day (about 9 microseconds) short of it decodes
  // to that midnight, not to 23:59:59.999 the day before.
  ASSERT_TRUE(xUnit::DecodeDateTime(44362.0 - 1e-10, next));
  ExpectSameFields(next, Fields(2021, 6, 15));
}

TEST(DateTimeValue, RefusesImpossibleFieldsAndValues) {
  const DateTimeFields badFields[] = {
      Fields(1900, 2, 29), Fields(2021, 13, 1), Fields(2021, 0, 1),          Fields(2021, 4, 31),
      Fields(0, 1, 1),     Fields(10000, 1, 1), Fields(2021, 1, 1, 24),      Fields(2021, 1, 1, 0, 60),
      Fields(2021, 1, 1, 0, 0, 60), Fields(2021, 1, 1, 0, 0, 0, 1000), Fields(2021, 1, 1, 0, 0, 0, -1),
  };
  for (const DateTimeFields& f : badFields) {
    // The output keeps its 123 when encoding fails.
    double value = 123.0;
    EXPECT_FALSE(xUnit::EncodeDateTime(f, value)) << f.Year << "-" << f.Month << "-" << f.Day;
    EXPECT_EQ(value, 123.0);
  }
  // 2958466 is the day after 9999-12-31, and -693594.5 lies before 0001-01-01 at -693593.
  const double badValues[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 2958466.0, -693594.5, 1e300, -1e300};
  for (double value : badValues) {
    DateTimeFields f;
    EXPECT_FALSE(xUnit::DecodeDateTime(value, f)) << value;
  }
}

TEST(DosDateTime, HalvesSecondsAndCoversOnly1980To2107) {
  std::uint16_t date = 1;
  std::uint16_t time = 1;
  // The date packs year - 1980 from bit 9 up, month in bits 5 to 8 and day in bits 0 to 4:
  // 1980-01-01 gives 1 << 5 | 1 = 0x21.
  ASSERT_TRUE(xUnit::FieldsToDosDateTime(Fields(1980, 1, 1), date, time));
  EXPECT_EQ(date, 0x0021);
  EXPECT_EQ(time, 0x0000);

  ASSERT_TRUE(xUnit::FieldsToDosDateTime(Fields(2107, 12, 31, 23, 59, 59, 999), date, time));
  EXPECT_EQ(date, (127 << 9) | (12 << 5) | 31);
  // The time keeps half the seconds and drops milliseconds: second 59 is stored as 29 and comes
  // back as 58; year 127 is the largest seven bits hold.
  EXPECT_EQ(time, (23 << 11) | (59 << 5) | 29);
  DateTimeFields back;
  ASSERT_TRUE(xUnit::DosDateTimeToFields(date, time, back));
  ExpectSameFields(back, Fields(2107, 12, 31, 23, 59, 58));

  for (const DateTimeFields& outside : {Fields(1979, 12, 31, 23, 59, 59), Fields(2108, 1, 1), Fields(1899, 12, 30)}) {
    // Both outputs start at 1 so the test sees that a failure resets them to 0.
    date = 1;
    time = 1;
    EXPECT_FALSE(xUnit::FieldsToDosDateTime(outside, date, time)) << outside.Year;
    EXPECT_EQ(date, 0);
    EXPECT_EQ(time, 0);
  }

  // Date 0 names no day; neither do month 13, 30 February or second 60.
  EXPECT_FALSE(xUnit::DosDateTimeToFields(0, 0, back));
  // Year 41 is 2021.
  EXPECT_FALSE(xUnit::DosDateTimeToFields((41 << 9) | (13 << 5) | 1, 0, back));
  EXPECT_FALSE(xUnit::DosDateTimeToFields((41 << 9) | (2 << 5) | 30, 0, back));
  // Time 30 holds 30 two-second units, second 60.
  EXPECT_FALSE(xUnit::DosDateTimeToFields(0x0021, 30, back));
}

}  // namespace
