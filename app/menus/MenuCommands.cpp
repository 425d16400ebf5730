// The shared command kinds of menu rows.
#include "menus/MenuCommands.h"

#include "menus/MenuValues.h"
#include "menus/Prompts.h"
#include "SharedState.h"

namespace Adjustor {

namespace {

// The tag a command echoes beside the choice prompt: its key in brackets.
std::string TagOf(const MenuRow& row) { return std::string("[") + static_cast<char>(row.Key) + "]"; }

void SwitchCommand(const MenuRow& row) {
  const Answer answer = AskYesNo(TagOf(row), row.Question, wConsole::Yellow);
  if (answer == AnswerEsc) return;
  ModifiedFlag = true;
  for (const SwitchByte& byte : row.Bytes) {
    if (byte.Position != xData::NoPatchPoint) SetValue(byte.Position, answer == AnswerYes ? byte.Yes : byte.No);
  }
}

}  // namespace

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

namespace {

bool ConfirmCommand(const MenuRow& row) {
  const bool unsaved = ModifiedFlag && !row.UnsavedQuestion.empty();
  const Answer answer = AskYesNo(TagOf(row), unsaved ? row.UnsavedQuestion : row.Question,
                                 unsaved ? wConsole::Red : wConsole::Yellow);
  Outcome outcome;
  if (answer == AnswerYes && row.Action != nullptr) {
    ClearAnswerRow();
    outcome = row.Action();
  } else if (answer == AnswerNo && !row.OnNo.Message.empty()) {
    ClearAnswerRow();
    outcome = row.OnNo;
  }
  if (!outcome.Message.empty()) ShowAnswer(outcome.Message, outcome.Colour, outcome.Note);
  return answer == AnswerYes;
}

}  // namespace

void NumberCommand(std::string_view tag, std::string_view prompt, int low, int high,
                   const std::function<void(int)>& store) {
  if (const auto value = AskNumber(tag, prompt, low, high)) {
    store(*value);
    ModifiedFlag = true;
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
      NumberCommand(TagOf(row), row.Question, row.Low, row.High, [&row](int value) { KeepNumber(row, value); });
      return true;
    case RowKind::Confirm:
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
  return true;
}

}  // namespace Adjustor
