// The first line of the program's .ini file, read the way a text editor may
// have saved it: with a byte-order mark (UTF-8, UTF-16 LE or BE), as plain
// UTF-8, or in the system's old code page 936 (GBK).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Utf8.h"

namespace Adjustor {

using xUnit::AppendUtf8;

// The longest first line of an .ini file that is read: no path is longer
// (32767 characters on Windows), so reading on would only fill memory.
inline constexpr std::size_t MaxIniLineBytes = 32768;

// How many bytes of the file's start are enough for its first line in any
// encoding (two bytes a code unit in UTF-16, after a mark of up to three).
inline constexpr std::size_t IniStartBytes = 2 * MaxIniLineBytes + 3;

enum class TextEncoding { Utf8, Gbk };

// The first line of a file that starts with these bytes, ended by CR, LF or
// NUL and cut at MaxIniLineBytes, as text in one of two encodings: a UTF-16
// line becomes UTF-8; a line without a mark is UTF-8 when its bytes are valid
// UTF-8, else GBK. Nothing when the file has no line at all (no bytes, or a
// mark alone) or its UTF-16 is broken (a lone surrogate).
struct IniText {
  std::string Text;
  TextEncoding Encoding = TextEncoding::Utf8;
};
std::optional<IniText> FirstIniLine(std::string_view fileStart);

// The directory a line names, as the player wrote it: without the blanks and
// control bytes around it and without double quotes around the whole of it.
std::string DirectoryOfLine(std::string_view line);

// True when text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Text of the line as the platform names files: UTF-8 bytes on POSIX, GBK on
// Windows. Nothing when a character has no form there.
std::optional<std::string> PathText(const IniText& line);

}  // namespace Adjustor
