// The consistency rule of saving: the three receivers of war power must be
// told apart by the game, and Misrel's must be an officer number it can hold.
#include "SaveRule.h"

namespace Adjustor {

bool ReceiversCollide(const xData::ParameterTable& table) {
  const int vardoc = xData::At(table, xData::VardocReceiver).Value;
  const int misrel = vardoc + xData::At(table, xData::MisrelReceiverDistance).Value;  // not cut to a byte
  const int oskett =
      xData::At(table, xData::OskettReceiverLow).Value + 256 * xData::At(table, xData::OskettReceiverHigh).Value;
  return oskett == vardoc || oskett == misrel || misrel > 255;
}

}  // namespace Adjustor
