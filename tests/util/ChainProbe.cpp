/*
 * Reports the running executable's own version as xunit reads it from /proc/self/exe.
 */
#include "ChainProbe.h"

#include "xUnit.h"

namespace ChainProbe {

std::string OwnVersion() { return xUnit::GetProductVersion("/proc/self/exe"); }

}  // namespace ChainProbe
