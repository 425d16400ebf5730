// The 36 rule bytes, the correction's standing and the fingerprint.
#include "settings/GameRules.h"

namespace Adjustor {

// Patch positions are 1-based in the table, so position p lands at index p-1; the correction's
// bytes follow, starting at index PatchPointCount, in the fixed order that FingerprintOf and
// RuleByteName rely on.
RuleBytes RuleBytesOf(const xData::ParameterTable& table, const xData::CorrectionState& correction) {
  RuleBytes bytes{};
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    bytes[static_cast<std::size_t>(position - 1)] = xData::At(table, position).Value;
  }
  for (std::size_t index = 0; index < CorrectionByteCount; ++index) {
    bytes[xData::PatchPointCount + index] = correction[index];
  }
  return bytes;
}

// State A's bytes fill the front of the state and the fixed correction bytes follow them, the same
// layout that ReadCorrection compares byte for byte.
xData::CorrectionState AppliedCorrection() {
  xData::CorrectionState state{};
  for (std::size_t index = 0; index < xData::CorrectionStateA.size(); ++index) state[index] = xData::CorrectionStateA[index];
  for (std::size_t index = 0; index < xData::CorrectionBytes.size(); ++index) {
    state[xData::CorrectionStateA.size() + index] = xData::CorrectionBytes[index].Value;
  }
  return state;
}

CorrectionReading ReadCorrection(const xData::CorrectionState& correction) {
  const xData::CorrectionState applied = AppliedCorrection();
  CorrectionReading reading;
  // Counts matches only past state A's bytes, so a toggle left in state B does not hide fixed
  // bytes that were already written.
  int tenApplied = 0;
  for (std::size_t index = 0; index < CorrectionByteCount; ++index) {
    const bool same = correction[index] == applied[index];
    reading.AppliedBytes += same;
    if (index >= xData::CorrectionStateA.size()) tenApplied += same;
  }
  if (reading.AppliedBytes == static_cast<int>(CorrectionByteCount)) {
    reading.Standing = CorrectionStanding::InForce;
  } else if (correction[0] != xData::CorrectionStateA[0] && tenApplied == 0) {
    reading.Standing = CorrectionStanding::NotInForce;
  } else {
    reading.Standing = CorrectionStanding::Partly;
  }
  return reading;
}

std::uint64_t FingerprintOf(const RuleBytes& bytes) {
  // FNV-1a: each byte is XORed in before the multiply, and the shift keeps the high 48 bits.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  return hash >> 16;
}

std::string FingerprintText(std::uint64_t fingerprint) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  // Hex digits run from most significant to least, with a hyphen after digits 8 and 4;
  // 0x123456789abc gives "1234-5678-9abc".
  for (int digit = 11; digit >= 0; --digit) {
    text += Digits[(fingerprint >> (4 * digit)) & 0xF];
    if (digit == 8 || digit == 4) text += '-';
  }
  return text;
}

std::optional<std::uint64_t> ParseFingerprint(std::string_view text) {
  // Twelve hex digits at four bits each fill exactly 48 bits, so the shifts cannot overflow.
  if (text.size() != 14 || text[4] != '-' || text[9] != '-') return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 9) continue;
    const char c = text[i];
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return value;
}

// Built piece by piece: a literal put before a temporary string is misread by
// the release builds' compiler as overlapping copies.
std::string RuleByteName(std::size_t index) {
  // Indexes below PatchPointCount name patch bytes counted from 1; index PatchPointCount gives
  // "correction_byte_1".
  const bool patch = index < static_cast<std::size_t>(xData::PatchPointCount);
  std::string name = patch ? "patch_byte_" : "correction_byte_";
  name += std::to_string(patch ? index + 1 : index - xData::PatchPointCount + 1);
  return name;
}

}  // namespace Adjustor
