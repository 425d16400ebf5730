// The number rule, shared by the typed prompts of the menus and the settings
// file: leading spaces, one optional sign, then a hexadecimal number (marked
// "$", "x", "X", "0x" or "0X") or a decimal one, and nothing after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Adjustor {

// The number a line holds by the rule; anything else, and any overflow,
// gives -1 (which no accepted range holds).
std::int32_t ParseNumber(std::string_view line);

// The number a text holds by the rule, or nothing: unlike ParseNumber, a
// text "-1" is told from one that is no number.
std::optional<std::int32_t> ReadNumber(std::string_view text);

}  // namespace Adjustor
