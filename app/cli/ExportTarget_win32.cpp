// Windows: an export writes to the name it is given, as it always has.
#include "cli/ExportTarget.h"

namespace Adjustor {

ExportTarget ExportTargetOf(const std::string& path) { return {path, false}; }

}  // namespace Adjustor
