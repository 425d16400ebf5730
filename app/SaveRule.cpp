// The consistency rule of saving: the three receivers of war power must be
// told apart by the game, and Misrel's must be an officer number it can hold.
#include "SaveRule.h"

namespace Adjustor {

bool ReceiversCollide(const xData::ParameterTable& table) {
  const int vardoc = xData::At(table, 13).Value;
  const int misrel = vardoc + xData::At(table, 15).Value;  // not cut to a byte
  const int oskett = xData::At(table, 19).Value + 256 * xData::At(table, 20).Value;
  return oskett == vardoc || oskett == misrel || misrel > 255;
}

}  // namespace Adjustor
