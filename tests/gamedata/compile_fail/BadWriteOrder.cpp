// Compiled alone with one BAD_<case> defined, a write order that leaves out
// or repeats a patch point must stop the build naming that point; without a
// case, the program's own order compiles.
#include "WriteOrder.h"

namespace xData {

#if defined(BAD_LEFT_OUT) || defined(BAD_TWICE)
constexpr std::array<PatchPointName, PatchPointCount> BadOrder = {
    RulerMayBeStrategist, RewardsKeepCommand,   CapturedNotExecuted,  FormationChance,        GeneralPostRepeats,
    SecludedShownByte2,   SecludedShownByte3,   SecludedShownByte1,   RulerSurrendersByte1,   RulerSurrendersByte2,
    RulerSurrendersByte3, VardocWarPower,       VardocReceiver,       MisrelReceiverDistance, MisrelWarPower,
    OskettAgeNegated,     OskettAge,            OskettYearsPerPoint,  OskettReceiverLow,      OskettReceiverHigh,
    SpecialKillLow,       SpecialKillHigh,
#ifdef BAD_TWICE
    SpecialKillHigh,
#else
    NoPatchPoint,
#endif
};
static_assert(WriteOrderIsComplete<BadOrder>());
#endif

}  // namespace xData
