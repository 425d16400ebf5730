#include "LineEditor.h"

#include <algorithm>

#include "GbkBytes.h"

namespace wConsole::detail {

namespace {

// Bytes of the GBK character starting at text[at].
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  return IsGbkLead(static_cast<std::uint8_t>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// The start of the character before offset at (the text is scanned from its
// start, since a GBK trail byte can look like a lead byte).
std::size_t PreviousStart(std::string_view text, std::size_t at) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < at; i += CharacterLength(text, i)) start = i;
  return start;
}

// The longest text the line may hold: the cursor after it stays on the row.
std::size_t Room(const LineEdit& line, int width) {
  return width - 1 > line.OriginX ? static_cast<std::size_t>(width - 1 - line.OriginX) : 0;
}

void Clear(LineEdit& line) {
  line.Text.clear();
  line.Cursor = 0;
}

}  // namespace

LineEdit StartLine(const ScreenGrid& grid) {
  LineEdit line;
  line.OriginX = grid.CursorX();
  line.OriginY = grid.CursorY();
  return line;
}

EditStep ApplyKey(LineEdit& line, const DecodedKey& key, std::string_view typed, int width) {
  std::string& text = line.Text;
  if (key.Control == ControlU) {
    Clear(line);
  } else if (key.Control == ControlD) {
    if (text.empty()) return EditStep::Ended;
  } else if (key.Control != 0) {
    // Other Ctrl+letters have no meaning in a line.
  } else if (!typed.empty()) {
    if (text.size() + typed.size() <= Room(line, width)) {
      text.insert(line.Cursor, typed);
      line.Cursor += typed.size();
    }
  } else if (key.Code == KeyEnter) {
    return EditStep::Ended;
  } else if (key.Code == KeyEsc) {
    Clear(line);
  } else if (key.Code == KeyBackspace) {
    if (line.Cursor > 0) {
      const std::size_t start = PreviousStart(text, line.Cursor);
      text.erase(start, line.Cursor - start);
      line.Cursor = start;
    }
  } else if (key.Code == KeyDelete) {
    if (line.Cursor < text.size()) text.erase(line.Cursor, CharacterLength(text, line.Cursor));
  } else if (key.Code == KeyLeft) {
    if (line.Cursor > 0) line.Cursor = PreviousStart(text, line.Cursor);
  } else if (key.Code == KeyRight) {
    if (line.Cursor < text.size()) line.Cursor += CharacterLength(text, line.Cursor);
  } else if (key.Code == KeyHome) {
    line.Cursor = 0;
  } else if (key.Code == KeyEnd) {
    line.Cursor = text.size();
  }
  return EditStep::Editing;
}

void FitLine(LineEdit& line, int width) {
  const std::size_t room = Room(line, width);
  // What the last drawing covered up to the row's end (the last column
  // included) is blanked by the next one: a character cut off by a narrower
  // grid must not stay on the screen after the line.
  const std::size_t cells = width > line.OriginX ? static_cast<std::size_t>(width - line.OriginX) : 0;
  line.Drawn = std::min(line.Drawn, cells);
  if (line.Text.size() <= room) return;
  std::size_t end = 0;
  while (end < line.Text.size() && end + CharacterLength(line.Text, end) <= room) end += CharacterLength(line.Text, end);
  line.Text.erase(end);
  line.Cursor = std::min(line.Cursor, end);
}

void DrawLine(LineEdit& line, ScreenGrid& grid) {
  grid.FinishStream();
  if (!grid.GotoXY(line.OriginX, line.OriginY)) return;
  const std::size_t blanks = line.Drawn > line.Text.size() ? line.Drawn - line.Text.size() : 0;
  grid.PutText(line.Text + std::string(blanks, ' '), DefaultAttribute);
  line.Drawn = line.Text.size();
  grid.GotoXY(line.OriginX + static_cast<int>(line.Cursor), line.OriginY);
}

}  // namespace wConsole::detail
