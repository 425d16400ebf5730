// Turning a typed line into a number. The rule is strict on purpose: a line
// with anything the rule does not name (a tab, a trailing blank, a decimal
// point, a full-width digit) is not a number, and since every accepted range
// starts at 0 or above, -1 always ends up rejected.
#include <cstdint>
#include <string_view>

#include "settings/NumberRule.h"

#include <string>

namespace Adjustor {

namespace {

constexpr std::int32_t NotANumber = -1;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Negates in 32 bits with wrap-around, the way the value reads as signed.
std::int32_t Signed(std::uint32_t magnitude, bool negative) {
  return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
}

}  // namespace

std::int32_t ParseNumber(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;

  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
    negative = line[i] == '-';
    ++i;
  }

  bool hex = false;
  if (i < line.size() && (line[i] == '$' || line[i] == 'x' || line[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < line.size() && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == line.size()) return NotANumber;  // no digit at all

  std::uint32_t value = 0;
  if (hex) {
    for (; i < line.size(); ++i) {
      const int digit = HexDigit(line[i]);
      if (digit < 0 || value > 0x0FFFFFFFu) return NotANumber;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    // All 32 bits count: $FFFFFFFF is -1.
    return Signed(value, negative);
  }

  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (c < '0' || c > '9' || value > 214748364u) return NotANumber;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > (negative ? 2147483648u : 2147483647u)) return NotANumber;
  return Signed(value, negative);
}

std::optional<std::int32_t> ReadNumber(std::string_view text) {
  const std::int32_t value = ParseNumber(text);
  if (value != NotANumber) return value;
  // -1 itself: the same text with its minus sign made a plus reads 1.
  std::string plus(text);
  const std::size_t sign = plus.find('-');
  if (sign == std::string::npos) return std::nullopt;
  plus[sign] = '+';
  if (ParseNumber(plus) == 1) return NotANumber;
  return std::nullopt;
}

}  // namespace Adjustor
