// Byte classes of code page 936 (GBK), the encoding of every text the
// program shows. A double-byte character is a lead byte followed by a trail
// byte; everything else is one byte wide.
#pragma once

#include <cstdint>

namespace wConsole::detail {

inline bool IsGbkLead(std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }
inline bool IsGbkTrail(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }

}  // namespace wConsole::detail
