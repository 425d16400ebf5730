// The settings file's reader on any bytes: decoding, splitting into lines and
// quoting what it found. Nothing may crash; everything a message would quote
// must be safe for a terminal (no control character, valid UTF-8, bounded);
// and for every file it takes, the "name = value" lines written back from
// what it read read back as the same lines, so an export of what was
// imported gives the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "locate/IniLine.h"
#include "cli/SettingsText.h"

namespace {

// The GBK bytes stand for themselves here: the reader only needs text, and
// the check below needs nothing of their meaning.
std::string AsLatin1(std::string_view gbk) {
  std::string out;
  for (const char c : gbk) Adjustor::AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

void CheckSafe(std::string_view shown) {
  if (shown.size() > 80 * 4 + 3 || !Adjustor::IsValidUtf8(shown)) std::abort();
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) std::abort();
  }
  // No C1 control (U+0080 to U+009F: C2 80 to C2 9F) and no direction mark.
  if (shown.find("\xE2\x80\xAE") != std::string_view::npos) std::abort();
  for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
    if (static_cast<unsigned char>(shown[i]) == 0xC2 && static_cast<unsigned char>(shown[i + 1]) < 0xA0) std::abort();
  }
}

std::string WrittenBack(std::string_view text) {
  std::string written;
  for (const Adjustor::SettingsLine& line : Adjustor::SplitSettingsLines(text)) {
    if (line.Assignment && !line.Name.empty() && !line.Value.empty()) written += Adjustor::AssignmentLine(line.Name, line.Value);
  }
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)Adjustor::IsOwnSettingsFile(bytes);
  const std::optional<std::string> text = Adjustor::DecodeSettingsBytes(bytes, AsLatin1);
  if (!text) {
    if (bytes.find('\0') == std::string_view::npos && !bytes.starts_with("\xFF\xFE") && !bytes.starts_with("\xFE\xFF") &&
        (Adjustor::IsValidUtf8(bytes) || (!bytes.starts_with("\xEF\xBB\xBF") && Adjustor::IsGbkText(bytes)))) {
      std::abort();  // text in an accepted encoding was refused
    }
    // The lines named as no text lie within the file, in order, and are
    // never every line (that file is no text as a whole).
    const Adjustor::UndecodableText bad = Adjustor::UndecodableLines(bytes);
    int last = 0;
    for (const int line : bad.Lines) {
      if (line <= last || line > static_cast<int>(size) + 1) std::abort();
      last = line;
    }
    return 0;
  }
  if (text->find('\0') != std::string::npos) std::abort();
  int lastLine = 0;
  for (const Adjustor::SettingsLine& line : Adjustor::SplitSettingsLines(*text)) {
    if (line.Number != lastLine + 1) std::abort();
    lastLine = line.Number;
    CheckSafe(Adjustor::SafeText(line.Name));
    CheckSafe(Adjustor::SafeText(line.Value));
    if (line.Value.find_first_of("\r\n") != std::string_view::npos) std::abort();
  }
  const std::string once = WrittenBack(*text);
  if (WrittenBack(once) != once) std::abort();
  return 0;
}
