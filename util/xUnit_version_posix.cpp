/*
 * On POSIX the product version text is the name after its last '/', or the whole name.
 */
#include "xUnit.h"

namespace xUnit {

std::string GetProductVersion(const std::string& fileName) {
  const auto slash = fileName.rfind(PathDelimiter);
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

}  // namespace xUnit
