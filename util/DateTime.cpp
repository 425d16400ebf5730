// Date-time values: days since 1899-12-30 plus the time of day as a fraction
// of 24 hours. A negative value counts its days backwards but its time of day
// forwards (-1.25 is 1899-12-29 06:00), so the fraction is always taken as a
// magnitude.
#include <cmath>

#include "DateTime.h"

namespace xUnit {

namespace {

constexpr long long MillisecondsPerDay = 86'400'000;

// 0001-01-01 and 9999-12-31 as day numbers: the range a value can name.
constexpr long long MinDay = -693'593;
constexpr long long MaxDay = 2'958'465;

// Day 0 of the proleptic Gregorian count below (0000-03-01) is this many days
// before 1899-12-30.
constexpr long long DayZeroOffset = 693'899;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

bool ValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// The calendar counted in years that start on 1 March, so that the leap day
// is the last day of its year; valid for years 1..9999 (no negative years).
long long DayNumber(int year, int month, int day) {
  const long long y = month <= 2 ? year - 1 : year;
  const long long era = y / 400;
  const long long yearOfEra = y - era * 400;
  const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146'097 + dayOfEra - DayZeroOffset;
}

void CivilDate(long long dayNumber, int& year, int& month, int& day) {
  const long long z = dayNumber + DayZeroOffset;  // >= 306 for 0001-01-01
  const long long era = z / 146'097;
  const long long dayOfEra = z - era * 146'097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

bool EncodeDateTime(const DateTimeFields& f, DateTime& value) {
  if (!ValidDate(f.Year, f.Month, f.Day)) return false;
  if (f.Hour < 0 || f.Hour > 23 || f.Minute < 0 || f.Minute > 59 || f.Second < 0 || f.Second > 59 ||
      f.Millisecond < 0 || f.Millisecond > 999) {
    return false;
  }
  const long long days = DayNumber(f.Year, f.Month, f.Day);
  const long long msOfDay = ((f.Hour * 60LL + f.Minute) * 60 + f.Second) * 1000 + f.Millisecond;
  const double fraction = static_cast<double>(msOfDay) / MillisecondsPerDay;
  value = days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
  return true;
}

bool DecodeDateTime(DateTime value, DateTimeFields& f) {
  // Checked before any conversion to an integer, which would be undefined
  // for NaN or a value out of range.
  if (!std::isfinite(value) || value < static_cast<double>(MinDay - 1) || value > static_cast<double>(MaxDay + 1)) {
    return false;
  }
  const double whole = std::trunc(value);
  long long days = static_cast<long long>(whole);
  // Exact: subtracting the whole part of a double loses no bits. Rounding to
  // whole milliseconds keeps 59.700 s from coming back as 59.699 s.
  long long msOfDay = std::llround(std::fabs(value - whole) * MillisecondsPerDay);
  if (msOfDay >= MillisecondsPerDay) {
    msOfDay -= MillisecondsPerDay;
    days += value < 0 ? -1 : 1;
  }
  if (days < MinDay || days > MaxDay) return false;

  CivilDate(days, f.Year, f.Month, f.Day);
  f.Hour = static_cast<int>(msOfDay / 3'600'000);
  f.Minute = static_cast<int>(msOfDay / 60'000 % 60);
  f.Second = static_cast<int>(msOfDay / 1000 % 60);
  f.Millisecond = static_cast<int>(msOfDay % 1000);
  return true;
}

bool FieldsToDosDateTime(const DateTimeFields& f, std::uint16_t& dosDate, std::uint16_t& dosTime) {
  dosDate = 0;
  dosTime = 0;
  if (f.Year < 1980 || f.Year > 2107) return false;
  dosDate = static_cast<std::uint16_t>(((f.Year - 1980) << 9) | (f.Month << 5) | f.Day);
  dosTime = static_cast<std::uint16_t>((f.Hour << 11) | (f.Minute << 5) | (f.Second / 2));
  return true;
}

bool DosDateTimeToFields(std::uint16_t dosDate, std::uint16_t dosTime, DateTimeFields& f) {
  DateTimeFields out;
  out.Year = 1980 + (dosDate >> 9);
  out.Month = (dosDate >> 5) & 0x0F;
  out.Day = dosDate & 0x1F;
  out.Hour = dosTime >> 11;
  out.Minute = (dosTime >> 5) & 0x3F;
  out.Second = (dosTime & 0x1F) * 2;
  out.Millisecond = 0;
  if (!ValidDate(out.Year, out.Month, out.Day) || out.Hour > 23 || out.Minute > 59 || out.Second > 59) return false;
  f = out;
  return true;
}

}  // namespace xUnit
