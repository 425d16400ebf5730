// The patch points' names as the code spells them (xData::PatchPointName),
// so that a failure says "FormationChance" where the file or the table went
// wrong, not a bare position to be looked up.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "xData.h"

namespace AdjustorTest {

// Indexed by position, in the enum's order.
inline constexpr std::array<std::string_view, xData::PatchPointNameEnd> PatchPointNames = {
    "NoPatchPoint",        "RulerMayBeStrategist", "RewardsKeepCommand", "CapturedNotExecuted",
    "FormationChance",     "GeneralPostRepeats",   "SecludedShownByte1", "SecludedShownByte2",
    "SecludedShownByte3",  "RulerSurrendersByte1", "RulerSurrendersByte2", "RulerSurrendersByte3",
    "VardocWarPower",      "VardocReceiver",       "MisrelWarPower",     "MisrelReceiverDistance",
    "OskettAge",           "OskettAgeNegated",     "OskettYearsPerPoint", "OskettReceiverLow",
    "OskettReceiverHigh",  "SpecialKillLow",       "SpecialKillHigh",    "SpecialKillBelowToo"};
// A name added to the enum without one here leaves the last entry empty.
static_assert(!PatchPointNames.back().empty(), "every patch point needs its name in PatchPointNames");

// The name of the patch point at position; a position outside the table is
// said as a number.
inline std::string NameOf(int position) {
  if (position >= 0 && position < static_cast<int>(PatchPointNames.size())) {
    return std::string(PatchPointNames[static_cast<std::size_t>(position)]);
  }
  return "position " + std::to_string(position);
}

}  // namespace AdjustorTest
