// The 36 bytes that make a game's rules as far as the adjustor changes them:
// the 23 patch bytes and the correction's 13 (its three toggle bytes, then
// its ten fixed bytes). Two games whose 36 bytes are equal play by the same
// rules; their fingerprints say so without listing the bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xData.h"

namespace Adjustor {

inline constexpr std::size_t CorrectionByteCount = std::tuple_size_v<xData::CorrectionState>;
inline constexpr std::size_t RuleByteCount = xData::PatchPointCount + CorrectionByteCount;

// The fixed order: positions 1 to 23, then the correction's bytes in the
// order of xData::CorrectionState.
using RuleBytes = std::array<std::uint8_t, RuleByteCount>;

RuleBytes RuleBytesOf(const xData::ParameterTable& table, const xData::CorrectionState& correction);

// The correction's 13 bytes once it is applied: state A and the ten bytes.
xData::CorrectionState AppliedCorrection();

// Where the correction stands, by all of its 13 bytes: in force (every byte
// as the correction writes it), not in force (the toggle's first byte is not
// state A's and none of the ten bytes is the correction's) or partly applied
// (anything else: a correction cut short, or the [9] key confirmed twice,
// which leaves the ten bytes corrected and the toggle back in state B).
enum class CorrectionStanding : std::uint8_t { InForce, NotInForce, Partly };
struct CorrectionReading {
  CorrectionStanding Standing = CorrectionStanding::NotInForce;
  int AppliedBytes = 0;  // how many of the 13 hold what the correction writes
};
CorrectionReading ReadCorrection(const xData::CorrectionState& correction);

// The fingerprint: FNV-1a with 64 bits (offset basis 0xcbf29ce484222325,
// prime 0x100000001b3) over the 36 bytes in their fixed order, of which the
// high 48 bits are kept. Pure integer arithmetic on bytes: the same on every
// platform and byte order.
std::uint64_t FingerprintOf(const RuleBytes& bytes);

// "xxxx-xxxx-xxxx": the 48 bits as twelve lower-case hex digits.
std::string FingerprintText(std::uint64_t fingerprint);

// The fingerprint a text of that form gives (either letter case); nothing
// for any other text.
std::optional<std::uint64_t> ParseFingerprint(std::string_view text);

// The name a byte has in a settings file and in a list of what differs:
// "patch_byte_N" for position N, "correction_byte_N" for the correction's
// byte N (1 to 13).
std::string RuleByteName(std::size_t index);

}  // namespace Adjustor
