// The consistency rule a table must pass before it is saved.
#pragma once

#include "xData.h"

namespace Adjustor {

// The save refuses a table whose receiving officers clash: Oskett's receiver
// (positions 19/20) equal to Vardoc's (13) or to Misrel's (13 + 15), or
// Misrel's receiver beyond 255.
bool ReceiversCollide(const xData::ParameterTable& table);

}  // namespace Adjustor
