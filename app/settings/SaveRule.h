// The consistency rule a table must pass before it is saved, from the menus
// and from the command line alike.
#pragma once

#include "xData.h"

namespace Adjustor {

// How the receiving officers of hidden war power clash, if they do.
enum class ReceiverClash {
  None,
  OskettOnVardoc,   // Oskett's receiver is Vardoc's
  OskettOnMisrel,   // Oskett's receiver is Misrel's
  MisrelBeyond255,  // Vardoc's receiver plus Misrel's distance is no officer number the game holds
};

// The clash of the table's receivers: Oskett's (OskettReceiverLow/High),
// Vardoc's (VardocReceiver) and Misrel's (VardocReceiver +
// MisrelReceiverDistance, not cut to a byte).
ReceiverClash ReceiversClash(const xData::ParameterTable& table);

// The save refuses a table whose receivers clash.
bool ReceiversCollide(const xData::ParameterTable& table);

// Misrel's receiver as the game reads it: Vardoc's plus the distance.
int MisrelReceiver(const xData::ParameterTable& table);

// An officer number kept in two positions, low byte first.
int OfficerAt(const xData::ParameterTable& table, xData::PatchPointName low);

}  // namespace Adjustor
