// A static library between a test executable and xunit, linked to xunit
// PRIVATE, as the game-data library may be: the executable names no xunit
// target itself and must still carry the version section.
#pragma once

#include <string>

namespace ChainProbe {

std::string OwnVersion();

}  // namespace ChainProbe
