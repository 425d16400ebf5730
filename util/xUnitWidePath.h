// Internal to the Windows backends: paths between the program's GBK text and
// the wide characters of the system's file calls. Asking the system with wide
// characters makes a path with Chinese characters work whatever the system's
// ANSI code page is; the "A" calls would read the bytes in that code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace xUnit {

// The wide form of GBK text; nothing for bytes that are no valid GBK.
std::optional<std::wstring> WideFromGbk(std::string_view gbk);

// The GBK form of wide text; nothing when a character has no GBK form.
std::optional<std::string> GbkFromWide(std::wstring_view wide);

}  // namespace xUnit
