// The number rule for typed lines against a model written independently of
// it: a line is split into its parts first (blanks, sign, marker, digits),
// and the digits are valued with 64-bit arithmetic that saturates, so the
// model needs none of the rule's overflow reasoning.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/NumberRule.h"

namespace {

constexpr std::uint64_t Saturated = std::uint64_t{1} << 40;

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

std::int32_t Model(std::string_view line) {
  const std::size_t firstNonBlank = line.find_first_not_of(' ');
  std::string_view rest = firstNonBlank == std::string_view::npos ? std::string_view{} : line.substr(firstNonBlank);

  bool negative = false;
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  int base = 10;
  for (std::string_view marker : {"0x", "0X", "$", "x", "X"}) {
    if (rest.starts_with(marker)) {
      base = 16;
      rest.remove_prefix(marker.size());
      break;
    }
  }
  if (rest.empty()) return -1;

  std::uint64_t value = 0;
  for (char c : rest) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return -1;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (value > Saturated) value = Saturated;
  }
  if (base == 16) {
    // Every bit of 32 counts: the text is a 32-bit pattern.
    if (value > 0xFFFFFFFFu) return -1;
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return -1;
  return static_cast<std::int32_t>(signedValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (Adjustor::ParseNumber(line) != Model(line)) std::abort();
  return 0;
}
