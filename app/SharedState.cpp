// The application's shared state, alive for the whole run.
#include "SharedState.h"

namespace Adjustor {

std::string GamePath;
bool ModifiedFlag = false;
wConsole::KeySet MenuKeys;

}  // namespace Adjustor
