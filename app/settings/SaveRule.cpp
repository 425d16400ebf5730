// The consistency rule of saving: the three receivers of war power must be
// told apart by the game, and Misrel's must be an officer number it can hold.
#include "settings/SaveRule.h"

namespace Adjustor {

int MisrelReceiver(const xData::ParameterTable& table) {
  return xData::At(table, xData::VardocReceiver).Value + xData::At(table, xData::MisrelReceiverDistance).Value;
}

int OfficerAt(const xData::ParameterTable& table, xData::PatchPointName low) {
  return xData::At(table, low).Value + 256 * xData::At(table, low + 1).Value;
}

ReceiverClash ReceiversClash(const xData::ParameterTable& table) {
  const int vardoc = xData::At(table, xData::VardocReceiver).Value;
  const int misrel = MisrelReceiver(table);
  const int oskett = OfficerAt(table, xData::OskettReceiverLow);
  if (misrel > 255) return ReceiverClash::MisrelBeyond255;
  if (oskett == vardoc) return ReceiverClash::OskettOnVardoc;
  if (oskett == misrel) return ReceiverClash::OskettOnMisrel;
  return ReceiverClash::None;
}

bool ReceiversCollide(const xData::ParameterTable& table) { return ReceiversClash(table) != ReceiverClash::None; }

}  // namespace Adjustor
