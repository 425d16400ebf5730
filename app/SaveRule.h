// The consistency rule a table must pass before it is saved.
#pragma once

#include "xData.h"

namespace Adjustor {

// The save refuses a table whose receiving officers clash: Oskett's receiver
// (OskettReceiverLow/High) equal to Vardoc's (VardocReceiver) or to Misrel's
// (VardocReceiver + MisrelReceiverDistance), or Misrel's receiver beyond 255.
bool ReceiversCollide(const xData::ParameterTable& table);

}  // namespace Adjustor
