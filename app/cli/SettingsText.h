// The text layer of a settings file, apart from what its names mean: the
// encodings a file may come in, its lines, "name = value" with an optional
// comment, and the one fixed first line by which the program knows the files
// it wrote. A settings file comes from anyone, so everything taken from it is
// made safe here before any of it can reach a terminal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Adjustor {

// The first line of every settings file the program writes, the same in
// every language: by it an existing file is known to be one of its own.
inline constexpr std::string_view SettingsFirstLine = "# Tervaskolmirand Adjustor settings";

// A file larger than this is no settings file (an export is a few KB).
inline constexpr std::size_t MaxSettingsFileBytes = 256 * 1024;

// A settings file's bytes as UTF-8 text. UTF-8 with or without its mark and
// UTF-16 (either byte order) with its mark are decoded; bytes without a mark
// that are not UTF-8 are GBK and are handed to gbkToUtf8. Nothing when the
// file is not text: it holds a NUL, or its bytes are valid in none of those
// encodings.
using GbkConverter = std::string (*)(std::string_view gbk);
std::optional<std::string> DecodeSettingsBytes(std::string_view bytes, GbkConverter gbkToUtf8);

// Where a file that is no text as a whole (DecodeSettingsBytes gave nothing)
// is text all the same but for some lines: its encoding (UTF-8 with its
// mark; without one, UTF-8 or GBK, whichever leaves fewer lines wrong) and
// the lines (1-based) holding bytes that are no text in it. No lines: the
// file is no text at all (a NUL byte, UTF-16, or no line readable).
struct UndecodableText {
  const char* Encoding = "UTF-8";
  std::vector<int> Lines;
};
UndecodableText UndecodableLines(std::string_view bytes);

// True when the bytes begin with SettingsFirstLine (after a UTF-8 mark, or
// in UTF-16 after its mark) and a line end or the end of the file: a file the
// program wrote, perhaps saved again by an editor.
bool IsOwnSettingsFile(std::string_view bytes);

// True when the bytes are a GBK text: ASCII and complete double-byte
// characters only.
bool IsGbkText(std::string_view bytes);

// UTF-8 text safe to show on any terminal: every control character (C0, DEL,
// C1, and the marks that reverse the direction of text), every byte that is
// not part of a valid UTF-8 character and U+FFFD become '?'. At most
// maxBytes of it are kept; a cut is marked with "...".
std::string SafeText(std::string_view utf8, std::size_t maxBytes = 80);

// One line of a settings file, split. Blank lines and comments have no name.
struct SettingsLine {
  int Number = 0;          // 1-based
  bool Assignment = false;  // "name = value"
  bool Malformed = false;   // neither blank, a comment nor an assignment
  std::string_view Name;    // trimmed
  std::string_view Value;   // trimmed, without a trailing comment
};

// The lines of text; CR, LF and CR LF each end a line. A '#' after the
// value, after at least one blank, starts a comment.
std::vector<SettingsLine> SplitSettingsLines(std::string_view text);

// The line the program writes for one setting: "name = value" and a line end.
std::string AssignmentLine(std::string_view name, std::string_view value, std::string_view lineEnd = "\n");

}  // namespace Adjustor
