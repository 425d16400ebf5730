// The game file's name in a directory on Windows: the file system ignores
// letter case already, so MAIN.EXE is found under the name Main.exe.
#include <string>

#include "GameLocator.h"

namespace Adjustor {

std::string GameFileIn(const std::string& directory) { return directory + "Main.exe"; }

}  // namespace Adjustor
