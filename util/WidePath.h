// Internal to the Windows backends: paths between the program's GBK text and
// the wide characters of the system's file calls, and file times between an
// instant and the system's FILETIME. Asking the system with wide
// characters makes a path with Chinese characters work whatever the system's
// ANSI code page is; the "A" calls would read the bytes in that code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xUnit.h"

// The system's file time (FILETIME), named without its header.
struct _FILETIME;

namespace xUnit {

// The file time of instant: 100-nanosecond ticks since 1601-01-01 UTC. False
// for an instant before 1601 or too late for the count.
bool FileTimeOf(const FileInstant& instant, _FILETIME& time);

// The wide form of GBK text; nothing for bytes that are no valid GBK.
std::optional<std::wstring> WideFromGbk(std::string_view gbk);

// The GBK form of wide text; nothing when a character has no GBK form.
std::optional<std::string> GbkFromWide(std::wstring_view wide);

}  // namespace xUnit
