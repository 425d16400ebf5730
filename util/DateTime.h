// Date-time values and their calendar fields, and the MS-DOS date and time
// form that a timestamp passes through when it is set. Shared by the
// platform's timestamp code and the tests; nothing here touches the platform.
#pragma once

#include <cstdint>

#include "xUnit.h"

namespace xUnit {

// A local date and time split into calendar fields.
struct DateTimeFields {
  int Year = 0;         // 1..9999
  int Month = 0;        // 1..12
  int Day = 0;          // 1..31
  int Hour = 0;         // 0..23
  int Minute = 0;       // 0..59
  int Second = 0;       // 0..59
  int Millisecond = 0;  // 0..999
};

// Builds the value of the fields. False (value untouched) when a field lies
// outside its range or the day does not exist in that month.
bool EncodeDateTime(const DateTimeFields& fields, DateTime& value);

// Splits a value into calendar fields, the time of day rounded to whole
// milliseconds. False when the value is not a finite date in years 1..9999.
bool DecodeDateTime(DateTime value, DateTimeFields& fields);

// The MS-DOS date and time of the fields as they are: the seconds are halved
// (falling back to the even second at or before them) and the milliseconds
// dropped. Years outside 1980..2107 have no such date: false, and both words
// become 0.
bool FieldsToDosDateTime(const DateTimeFields& fields, std::uint16_t& dosDate, std::uint16_t& dosTime);

// The calendar fields of an MS-DOS date and time. False for a date or time
// that names no real moment (date 0 among them).
bool DosDateTimeToFields(std::uint16_t dosDate, std::uint16_t dosTime, DateTimeFields& fields);

}  // namespace xUnit
