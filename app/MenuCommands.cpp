// The shared command kinds and value parts of menu rows.
#include "MenuCommands.h"

#include <cstdio>

#include "Adjustor.h"
#include "Prompts.h"
#include "xData.h"

namespace Adjustor {

// Reads the entry at position in CurrentTable as an int, so callers can do arithmetic on it
// without a cast.
int ValueAt(int position) { return xData::At(xData::CurrentTable, position).Value; }

void SetValue(int position, int value) {
  // The cast keeps only the low eight bits, so a stored 300 becomes 44; numbers above 255 must be
  // split by the caller, as KeepNumber does for two-byte officers.
  xData::At(xData::CurrentTable, position).Value = static_cast<std::uint8_t>(value);
}

// Low byte first: 44 at lowPosition and 1 at lowPosition + 1 read as 44 + 256 * 1 = 300.
int WordAt(int lowPosition) { return ValueAt(lowPosition) + 256 * ValueAt(lowPosition + 1); }

std::string TwoDigits(int number) {
  char text[16];
  // The precision ".2" pads with zeros to at least two digits, so 7 gives "(07)" and 123 gives
  // "(123)".
  std::snprintf(text, sizeof text, "(%.2d)", number);
  return text;
}

MenuValue SwitchValue(int position) {
  return {xData::YesNoText(xData::At(xData::CurrentTable, position), xData::At(xData::DefaultTable, position))};
}

MenuValue OfficerValue(int officer) { return {xData::OfficerText(static_cast<std::uint16_t>(officer))}; }

namespace {

MenuValue PercentageValue(int position) {
  char text[16];
  // "%%" writes a literal percent sign, so a stored 25 shows as "(25%)".
  std::snprintf(text, sizeof text, "(%d%%)", ValueAt(position));
  return {text};
}

// Officer numbers above 255 need a second byte; a range that stays below
// needs only one.
bool TwoByteOfficer(const MenuRow& row) { return row.High > 255; }

// The tag a command echoes beside the choice prompt: its key in brackets.
std::string TagOf(const MenuRow& row) { return std::string("[") + static_cast<char>(row.Key) + "]"; }

void SwitchCommand(const MenuRow& row) {
  const Answer answer = AskYesNo(TagOf(row), row.Question, wConsole::Yellow);
  // Esc returns before ModifiedFlag is set, so nothing is marked as changed.
  if (answer == AnswerEsc) return;
  ModifiedFlag = true;
  for (const SwitchByte& byte : row.Bytes) {
    // Each byte gets its own Yes or No value, and a byte whose Position is 0 writes nothing.
    if (byte.Position != 0) SetValue(byte.Position, answer == AnswerYes ? byte.Yes : byte.No);
  }
}

}  // namespace

// A row's own Store takes precedence over its kind. A two-byte officer is split low byte first, so
// 300 is written as 44 at Position and 1 at Position + 1, which is the layout WordAt reads back.
void KeepNumber(const MenuRow& row, int value) {
  if (row.Store != nullptr) {
    row.Store(value);
  } else if (row.Kind == RowKind::Officer && TwoByteOfficer(row)) {
    SetValue(row.Position, value % 256);
    SetValue(row.Position + 1, value / 256);
  } else {
    SetValue(row.Position, value);
  }
}

int NumberOf(const MenuRow& row) {
  // This uses the same kind and range test as KeepNumber, but it does not consult Store.
  return row.Kind == RowKind::Officer && TwoByteOfficer(row) ? WordAt(row.Position) : ValueAt(row.Position);
}

namespace {

bool ConfirmCommand(const MenuRow& row) {
  // The red unsaved question is asked only when there are changes and the row supplies that
  // question; otherwise the yellow Question is asked.
  const bool unsaved = ModifiedFlag && !row.UnsavedQuestion.empty();
  const Answer answer = AskYesNo(TagOf(row), unsaved ? row.UnsavedQuestion : row.Question,
                                 unsaved ? wConsole::Red : wConsole::Yellow);
  // outcome keeps its default when neither branch runs: on Esc, on Y without an Action, or on N
  // without an OnNo message.
  Outcome outcome;
  if (answer == AnswerYes && row.Action != nullptr) {
    ClearAnswerRow();
    outcome = row.Action();
  } else if (answer == AnswerNo && !row.OnNo.Message.empty()) {
    ClearAnswerRow();
    outcome = row.OnNo;
  }
  if (!outcome.Message.empty()) ShowAnswer(outcome.Message, outcome.Colour);
  // Only Y returns true, whether or not an Action ran; both N and Esc return false.
  return answer == AnswerYes;
}

}  // namespace

void NumberCommand(std::string_view tag, std::string_view prompt, int low, int high,
                   const std::function<void(int)>& store) {
  // ModifiedFlag is set only after store has taken an accepted value.
  if (const auto value = AskNumber(tag, prompt, low, high)) {
    store(*value);
    ModifiedFlag = true;
  }
}

std::optional<MenuValue> RowValue(const MenuRow& row) {
  if (row.Value != nullptr) return row.Value();
  switch (row.Kind) {
    case RowKind::Switch:
      // Only the first byte's state is shown, and Bytes must hold at least one entry.
      return SwitchValue(row.Bytes[0].Position);
    case RowKind::Percentage:
      return PercentageValue(row.Position);
    case RowKind::Count:
      return MenuValue{TwoDigits(ValueAt(row.Position))};
    case RowKind::Officer:
      return OfficerValue(NumberOf(row));
    // Confirm, Submenu, Command and Text rows have no value part unless they set their own Value.
    default:
      return std::nullopt;
  }
}

bool RunRow(const MenuRow& row) {
  switch (row.Kind) {
    case RowKind::Switch:
      SwitchCommand(row);
      return true;
    case RowKind::Percentage:
    case RowKind::Count:
    case RowKind::Officer:
      // The lambda captures row by reference, which holds because NumberCommand calls it before
      // returning.
      NumberCommand(TagOf(row), row.Question, row.Low, row.High, [&row](int value) { KeepNumber(row, value); });
      return true;
    case RowKind::Confirm:
      // This is the only kind whose result can be false.
      return ConfirmCommand(row);
    case RowKind::Submenu:
      if (row.Open != nullptr) row.Open();
      return true;
    case RowKind::Command:
      if (row.Run != nullptr) row.Run(TagOf(row));
      return true;
    case RowKind::Text:
      return true;
  }
  // This is reached only when Kind holds a value outside the listed cases.
  return true;
}

}  // namespace Adjustor
