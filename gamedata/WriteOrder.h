// Internal to xData: the order in which a save writes the patch points, and
// the compile-time check that it names every patch point exactly once. A
// point left out of the order (or named twice) stops the build; the
// compiler's "required from" note names it (PatchPointIsWrittenOnce<Order,
// Name>).
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "xData.h"

namespace xData {

// The order the patch points are written in: the positions in order, but the
// byte that the menus read a setting's state from after the other bytes of
// that setting that go out in a write of their own (position 6 tells the
// switch whose other bytes are 7 and 8; position 16 the age whose negation
// is 17), and Misrel's receiver distance in the same write as Vardoc's
// receiver (see the bridge in GameFile.cpp). Bytes at adjacent offsets go out
// in one write.
constexpr std::array<PatchPointName, PatchPointCount> SaveOrder = {
    RulerMayBeStrategist, RewardsKeepCommand,   CapturedNotExecuted,  FormationChance,        GeneralPostRepeats,
    SecludedShownByte2,   SecludedShownByte3,   SecludedShownByte1,   RulerSurrendersByte1,   RulerSurrendersByte2,
    RulerSurrendersByte3, VardocWarPower,       VardocReceiver,       MisrelReceiverDistance, MisrelWarPower,
    OskettAgeNegated,     OskettAge,            OskettYearsPerPoint,  OskettReceiverLow,      OskettReceiverHigh,
    SpecialKillLow,       SpecialKillHigh,      SpecialKillBelowToo,
};

template <const auto& Order>
constexpr int TimesWritten(PatchPointName name) {
  int times = 0;
  for (const PatchPointName written : Order) times += written == name;
  return times;
}

template <const auto& Order, PatchPointName Name>
constexpr bool PatchPointIsWrittenOnce() {
  static_assert(TimesWritten<Order>(Name) != 0, "a patch point is missing from the write order");
  static_assert(TimesWritten<Order>(Name) < 2, "a patch point is written twice by the write order");
  return true;
}

template <const auto& Order, std::size_t... Index>
constexpr bool EveryPatchPointIsWrittenOnce(std::index_sequence<Index...>) {
  return (PatchPointIsWrittenOnce<Order, static_cast<PatchPointName>(Index + 1)>() && ...);
}

// True when Order writes every patch point exactly once; a fault stops the
// build instead.
template <const auto& Order>
constexpr bool WriteOrderIsComplete() {
  return EveryPatchPointIsWrittenOnce<Order>(std::make_index_sequence<PatchPointCount>{});
}

static_assert(WriteOrderIsComplete<SaveOrder>());

}  // namespace xData
