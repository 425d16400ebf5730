// The value texts that the menus print for officers and switches.
#include <cstdio>

#include "xData.h"

namespace xData {

std::string OfficerText(std::uint16_t index) {
  std::string name;
  if (index < OfficerCount) name = std::string(OfficerRoster[index]);
  if (name.empty()) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%.2d", static_cast<int>(index));
    name = digits;
  }
  const std::string wrapped = "(" + name + ")";

  // The prefix pads every roster name to 16 bytes, 16 console columns. The
  // byte counts are those of the GBK texts.
  const std::size_t length = wrapped.size();
  const char* prefix = "";
  if (length > 8) {
    prefix = "这转给";
  } else if (length == 8) {
    prefix = "这些转给";
  } else if (length == 6) {
    prefix = "这些转移给";
  } else if (length < 6) {
    prefix = "这些转移给谁";
  }
  return prefix + wrapped;
}

std::string YesNoText(const PatchPoint& current, const PatchPoint& defaults) {
  // A switch is on when its byte differs from the default; the offsets do
  // not take part.
  return current.Value == defaults.Value ? "(否)" : "(是)";
}

}  // namespace xData
