// Decoding, splitting and showing settings files. This file holds only ASCII
// text and needs nothing of the menus, so the fuzz target of the reader
// builds it as it is.
#include "cli/SettingsText.h"

#include <cstdint>

#include "locate/IniLine.h"

namespace Adjustor {

namespace {

// Strips only spaces and tabs, and an all-blank or empty line becomes an empty view; line ends
// never reach here, because the callers split on CR and LF first.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// UTF-16 after its mark; a lone surrogate becomes U+FFFD. Nothing for a NUL
// or an odd byte at the end.
std::optional<std::string> FromUtf16(std::string_view bytes, bool bigEndian) {
  // An odd byte count cannot be whole code units, so it is refused before any decoding.
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<std::uint8_t>(bytes[i]);
    const auto b = static_cast<std::uint8_t>(bytes[i + 1]);
    return bigEndian ? (a << 8) | b : (b << 8) | a;
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t code = unit(i);
    if (code == 0) return std::nullopt;
    // A high surrogate pairs only when a full next unit exists, which is why the test is i + 3 <
    // size.
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the low unit
        // is skipped.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // A high surrogate without a valid low one, or a low one on its own, still lies in this range
    // here and is replaced.
    if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
    AppendUtf8(out, code);
  }
  return out;
}

// The length of the valid UTF-8 character at text[i] and its code point; 0
// when the bytes there are none.
std::size_t Utf8Character(std::string_view text, std::size_t i, char32_t& code) {
  const auto lead = static_cast<std::uint8_t>(text[i]);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  // The lead bytes C0, C1 and F5 to FF, and continuation bytes seen as a lead, get no length, so
  // they count as invalid.
  const std::size_t extra = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2 : lead >= 0xF0 && lead <= 0xF4 ? 3 : 0;
  if (extra == 0 || i + extra >= text.size()) return 0;
  // The lead keeps 5, 4 or 3 payload bits for 1, 2 or 3 continuation bytes.
  code = lead & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<std::uint8_t>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  const char32_t smallest = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
  // This refuses overlong forms, values past U+10FFFF and encoded surrogates; for example, E0 80
  // 80 decodes to 0, which is below 0x800.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return extra + 1;
}

bool Unsafe(char32_t code) {
  // This covers C0, DEL, C1, U+FFFD, the direction marks, embeddings, overrides and isolates, the
  // line and paragraph separators, and the Arabic letter mark.
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xFFFD || (code >= 0x200E && code <= 0x200F) ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0x2028 ||
         code == 0x2029 || code == 0x061C;
}

}  // namespace

bool IsGbkText(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    if (lead < 0x80) continue;
    if (lead == 0x80 || lead == 0xFF || i + 1 == bytes.size()) return false;
    // Skipping the trail byte keeps a trail below 0x80 from being taken as ASCII. A lead as the
    // last byte is refused by the size test above.
    const auto trail = static_cast<std::uint8_t>(bytes[++i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

std::optional<std::string> DecodeSettingsBytes(std::string_view bytes, GbkConverter gbkToUtf8) {
  // UTF-16 is tested before the NUL check, because its text is full of zero bytes.
  if (bytes.starts_with("\xFF\xFE")) return FromUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return FromUtf16(bytes.substr(2), true);
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    // With a UTF-8 mark, invalid bytes give nothing rather than falling back to GBK.
    if (!IsValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
  }
  // Valid UTF-8 wins over GBK, since pure ASCII is valid in both.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  if (!IsGbkText(bytes)) return std::nullopt;
  return gbkToUtf8(bytes);
}

UndecodableText UndecodableLines(std::string_view bytes) {
  UndecodableText text;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || bytes.find('\0') != std::string_view::npos) {
    return text;
  }
  const bool marked = bytes.starts_with("\xEF\xBB\xBF");
  if (marked) bytes.remove_prefix(3);
  std::vector<int> notUtf8;
  std::vector<int> notGbk;
  int lines = 0;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    ++lines;
    if (!IsValidUtf8(line)) notUtf8.push_back(lines);
    if (!IsGbkText(line)) notGbk.push_back(lines);
    start = end;
    // CR, LF and CR LF each end one line. The LF is taken only when no CR came before it or when
    // it directly follows that CR, so "\r\r\n" ends two lines. A final line end adds no empty
    // line.
    if (start < bytes.size() && bytes[start] == '\r') ++start;
    if (start < bytes.size() && bytes[start] == '\n' && (start == end || bytes[end] == '\r')) ++start;
  }
  // With a mark the file is always UTF-8, and a tie also goes to UTF-8. For example, 3 lines that
  // are not UTF-8 against 1 that is not GBK reports GBK and that one line.
  const bool gbk = !marked && notGbk.size() < notUtf8.size();
  text.Encoding = gbk ? "GBK" : "UTF-8";
  text.Lines = gbk ? notGbk : notUtf8;
  // A file wrong on every line is no text in any encoding.
  if (static_cast<int>(text.Lines.size()) == lines) text.Lines.clear();
  return text;
}

bool IsOwnSettingsFile(std::string_view bytes) {
  // An export edited and saved again in UTF-16 (Notepad's "Unicode") is
  // still one of ours: its first line is read in its own encoding.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    // The first line and the character after it, whole code units only.
    std::string_view head = bytes.substr(2, 2 * (SettingsFirstLine.size() + 1));
    head = head.substr(0, head.size() - head.size() % 2);
    const std::optional<std::string> text = FromUtf16(head, bytes[0] == '\xFE');
    return text && IsOwnSettingsFile(*text);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (!bytes.starts_with(SettingsFirstLine)) return false;
  bytes.remove_prefix(SettingsFirstLine.size());
  // The first line must end here, so a longer line that merely begins with it is not taken as one.
  return bytes.empty() || bytes[0] == '\n' || bytes[0] == '\r';
}

std::string SafeText(std::string_view utf8, std::size_t maxBytes) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code = 0;
    std::size_t length = Utf8Character(utf8, i, code);
    // An invalid byte is replaced and skipped one byte at a time, while an unsafe character is
    // replaced whole.
    if (length == 0 || Unsafe(code)) {
      out += '?';
      i += length == 0 ? 1 : length;
    } else {
      // A character is never split. For example, with 79 bytes kept and maxBytes 80, a 3-byte
      // character is dropped and "..." follows instead.
      if (out.size() + length > maxBytes) {
        out += "...";
        return out;
      }
      out.append(utf8.substr(i, length));
      i += length;
    }
    // The '?' path adds without the test above, so this catches the output once it passes
    // maxBytes.
    if (out.size() > maxBytes) {
      out += "...";
      return out;
    }
  }
  return out;
}

// Name and Value view into text, so text must outlive the result. Number counts every line, blank
// and comment lines included.
std::vector<SettingsLine> SplitSettingsLines(std::string_view text) {
  std::vector<SettingsLine> lines;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    start = end;
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n' && (start == end || text[end] == '\r')) ++start;
    SettingsLine split;
    split.Number = ++number;
    if (!line.empty() && line[0] != '#') {
      // Only the first '=' splits the line, so the value may itself hold '='.
      const std::size_t equals = line.find('=');
      if (equals == std::string_view::npos) {
        split.Malformed = true;
      } else {
        split.Assignment = true;
        split.Name = Trim(line.substr(0, equals));
        std::string_view value = Trim(line.substr(equals + 1));
        // A comment after the value: '#' after a blank. A value never holds
        // a blank, so a '#' that follows one ends it.
        for (std::size_t i = 1; i < value.size(); ++i) {
          if (value[i] == '#' && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
            value = Trim(value.substr(0, i));
            break;
          }
        }
        // For example, "a = # note" leaves an empty value, while "a = x#y" keeps "x#y" whole.
        if (!value.empty() && value[0] == '#') value = {};
        split.Value = value;
      }
    }
    lines.push_back(split);
  }
  return lines;
}

// Nothing is quoted or escaped. A value that starts with '#', or holds a blank before a '#', would
// read back shorter through SplitSettingsLines.
std::string AssignmentLine(std::string_view name, std::string_view value, std::string_view lineEnd) {
  std::string line(name);
  line += " = ";
  line += value;
  line += lineEnd;
  return line;
}

}  // namespace Adjustor
