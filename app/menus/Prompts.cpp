// Questions and prompts on the answer row. The tag echo goes right after the
// menu's choice prompt, where the cursor stands when a command starts; the
// question goes two rows lower, below the menu's closing separator.
#include "menus/Prompts.h"

#include <string>

#include "wConsole.h"

namespace Adjustor {

CellPosition ChoicePoint;
std::int16_t AnswerRow = 0;

namespace {

constexpr std::string_view InvalidInputMessage = "                         键入的数据无效，按回车键返回...";

const wConsole::KeySet YesNoKeys = {AnswerYes, AnswerNo, AnswerEsc};

// Echoes the tag and moves to the start of the answer row.
void EchoTag(std::string_view tag) {
  wConsole::WriteColor(tag, wConsole::Yellow, false);
  wConsole::PackedCoord cursor = wConsole::PackCoord(ChoicePoint.X, ChoicePoint.Y);
  wConsole::GetCursorCoord(cursor);
  AnswerRow = static_cast<std::int16_t>(static_cast<std::int16_t>(cursor >> 16) + 2);
  wConsole::GotoXY(0, AnswerRow);
}

}  // namespace

Answer AskYesNo(std::string_view tag, std::string_view question, std::uint16_t colour) {
  EchoTag(tag);
  wConsole::WriteColor(question, colour, false);
  return static_cast<Answer>(wConsole::ReadKeyFrom(YesNoKeys, false));
}

std::optional<int> AskNumber(std::string_view tag, std::string_view prompt, int low, int high) {
  EchoTag(tag);
  wConsole::WriteColor(prompt, wConsole::Yellow, false);
  const std::string line = wConsole::ReadLine();
  if (line.empty()) return std::nullopt;
  const int value = ParseNumber(line);
  if (low <= value && value <= high) return value;
  ClearAnswerRow();
  ShowAnswer(InvalidInputMessage, wConsole::Red);
  return std::nullopt;
}

void ClearAnswerRow() {
  wConsole::ClearFrom(0, AnswerRow);
  wConsole::GotoXY(0, AnswerRow);
}

void ShowAnswer(std::string_view message, std::uint16_t colour, std::string_view note) {
  wConsole::WriteColor(message, colour, false);
  if (!note.empty()) {
    wConsole::PackedCoord afterMessage = 0;
    const bool known = wConsole::GetCursorCoord(afterMessage);
    wConsole::GotoXY(0, static_cast<std::int16_t>(AnswerRow + 1));
    // A note is a warning whatever the message: red.
    wConsole::WriteColor(note, wConsole::Red, false);
    if (known) wConsole::SetCursorCoord(afterMessage);
  }
  wConsole::WaitKey(true);
}

}  // namespace Adjustor
