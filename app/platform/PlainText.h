// Text for the plain standard streams and for files, outside the full-screen
// session: the program's texts in the encoding their reader expects. Every
// line the program writes to standard output or standard error goes through
// WriteText.
#pragma once

#include <string>
#include <string_view>

namespace Adjustor {

enum class StandardStream { Output, Error };

// What a text's bytes are. Gbk: the program's own texts (menus, messages).
// Utf8: the bytes of a file that travels (the settings file, with the
// platform's mark and line ends), which a file or pipe gets exactly as the
// file holds them and a console or terminal shows as text. Native: text
// that carries file names as the system gives them: raw bytes on POSIX
// (file names are the system's bytes), the program's GBK on Windows.
enum class TextForm { Gbk, Utf8, Native };

// Writes text (whole lines, each ended by "\n") to a standard stream and
// flushes it. POSIX: Gbk text in the terminal's encoding (GBK for a GBK,
// GB2312 or GB18030 locale, else UTF-8), Utf8 and Native bytes as they are.
// Windows: a console gets wide characters, which it shows in any code page;
// a file or pipe gets Gbk and Native text in the console's code page where
// that holds every character (936, 54936, 65001), else in UTF-8, and Utf8
// bytes as they are. False when the write failed.
bool WriteText(StandardStream stream, std::string_view text, TextForm form = TextForm::Gbk);

// What became of the text written to standard output: all of it arrived, or
// the first reason a write of it failed.
enum class OutputLoss { None, Closed, NoSpace, ReaderGone, Failed };

// Whether everything WriteText sent to standard output arrived, after a last
// flush (as the common command-line tools check at their end). A failed
// write of standard error is not counted: there is nowhere left to say it.
OutputLoss StandardOutputLoss();

// The program's GBK text on standard output.
inline bool PrintText(std::string_view gbk) { return WriteText(StandardStream::Output, gbk); }

// One line of report (given without its end) on standard error.
inline void ReportError(const std::string& line) { WriteText(StandardStream::Error, line + "\n", TextForm::Native); }

// The program's GBK text on standard error.
inline bool PrintError(std::string_view gbk) { return WriteText(StandardStream::Error, gbk); }

// GBK text as UTF-8, for files that travel (the settings file).
std::string GbkToUtf8(std::string_view gbk);

// UTF-8 text as GBK; a character without a GBK form becomes '?'.
std::string Utf8ToGbk(std::string_view utf8);

// A name as the system gives it (TextForm::Native) as GBK, to be quoted in
// the program's messages: on POSIX from the terminal's encoding (a character
// without a GBK form becomes '?'), on Windows as it is.
std::string NativeToGbk(std::string_view native);

// Waits for the player's answer to a question already shown: Y (true) or
// N (false); the end of input counts as N. On a Windows console a key,
// elsewhere a line whose first character is the answer.
bool ReadYesNo();

// The answer from lines of standard input that is no console (a pipe, a
// file, a terminal on POSIX): the first line that begins with Y or N
// answers, any other line is passed over; the end of input counts as N.
bool ReadYesNoLine();

// Whether the player reads Chinese: on POSIX the first of LC_ALL,
// LC_MESSAGES and LANG that is set begins with "zh"; on Windows the user's
// interface language is Chinese.
bool PlayerReadsChinese();

}  // namespace Adjustor
