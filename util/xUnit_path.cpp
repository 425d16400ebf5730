// The trailing directory separator of a path.
#include "xUnit.h"

namespace xUnit {

void FixPathDelimiter(std::string& path, bool include) {
  if (path.empty()) return;
  // The last byte decides, not the last character: only one separator is
  // added or removed, however many already stand at the end.
  const bool endsInDelimiter = path.back() == PathDelimiter;
  if (include && !endsInDelimiter) {
    path.push_back(PathDelimiter);
  } else if (!include && endsInDelimiter) {
    path.pop_back();
  }
}

}  // namespace xUnit
