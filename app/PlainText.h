// Text for the plain standard streams and for files, outside the full-screen
// session: the program's GBK texts in the encoding their reader expects.
#pragma once

#include <string>
#include <string_view>

namespace Adjustor {

// Writes GBK text to standard output in the encoding its reader expects: on
// a POSIX system the encoding the terminal's screens use (GBK for a GBK,
// GB2312 or GB18030 locale, else UTF-8); on Windows, a console gets it in a
// form it shows in any code page, and a redirection in the console's code
// page. False when the write failed.
bool PrintText(std::string_view gbk);

// Writes GBK text to standard error as PrintText writes to standard output.
bool PrintError(std::string_view gbk);

// GBK text as UTF-8, for files that travel (the settings file).
std::string GbkToUtf8(std::string_view gbk);

// UTF-8 text as GBK; a character without a GBK form becomes '?'.
std::string Utf8ToGbk(std::string_view utf8);

// Waits for the player's answer to a question already shown: Y (true) or
// N (false); the end of input counts as N. On a Windows console a key,
// elsewhere a line whose first character is the answer.
bool ReadYesNo();

// Whether the player reads Chinese: on POSIX the first of LC_ALL,
// LC_MESSAGES and LANG that is set begins with "zh"; on Windows the user's
// interface language is Chinese.
bool PlayerReadsChinese();

// Whether options may also be written with a slash ("/show"), as on Windows.
// A POSIX path may begin with a slash, so there they cannot.
extern const bool SlashOptions;

}  // namespace Adjustor
