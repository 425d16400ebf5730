// The shared command kinds of menu rows.
#include "menus/MenuCommands.h"

#include "menus/Prompts.h"
#include "SharedState.h"
#include "settings/SettingsModel.h"
#include "xData.h"

namespace Adjustor {

namespace {

// The tag a command echoes beside the choice prompt: its key in brackets.
std::string TagOf(const MenuRow& row) { return std::string("[") + static_cast<char>(row.Key) + "]"; }

// A switch is asked as Y or N and stored as 1 or 0; any other setting is read as a number within
// the range its setting gives.
void SettingCommand(const MenuRow& row) {
  const Setting& setting = SettingOf(row);
  if (IsSwitch(setting)) {
    const Answer answer = AskYesNo(TagOf(row), row.Question, wConsole::Yellow);
    // Esc returns before ModifiedFlag is set, so backing out never marks the table unsaved; Y or N
    // sets it even when the stored value stays the same.
    if (answer == AnswerEsc) return;
    ModifiedFlag = true;
    StoreSetting(setting, xData::CurrentTable, answer == AnswerYes ? 1 : 0);
    return;
  }
  // The range is worked out from the current table on each call, so it can follow other values
  // already stored there.
  const NumberRange range = SettingRange(setting, xData::CurrentTable);
  NumberCommand(TagOf(row), row.Question, range.Low, range.High,
                [&setting](int value) { StoreSetting(setting, xData::CurrentTable, value); });
}

bool ConfirmCommand(const MenuRow& row) {
  // Only rows with an UnsavedQuestion, the exit row here, swap to the red warning while edits are
  // unsaved.
  const bool unsaved = ModifiedFlag && !row.UnsavedQuestion.empty();
  const Answer answer = AskYesNo(TagOf(row), unsaved ? row.UnsavedQuestion : row.Question,
                                 unsaved ? wConsole::Red : wConsole::Yellow);
  Outcome outcome;
  // Y on a row without an Action shows nothing but still returns true, which is how the exit row
  // ends its menu.
  if (answer == AnswerYes && row.Action != nullptr) {
    ClearAnswerRow();
    outcome = row.Action();
  } else if (answer == AnswerNo && !row.OnNo.Message.empty()) {
    ClearAnswerRow();
    outcome = row.OnNo;
  }
  // An empty message means nothing to show: Esc, or N on a row without OnNo.
  if (!outcome.Message.empty()) ShowAnswer(outcome.Message, outcome.Colour, outcome.Note);
  return answer == AnswerYes;
}

}  // namespace

void NumberCommand(std::string_view tag, std::string_view prompt, int low, int high,
                   const std::function<void(int)>& store) {
  // An empty or rejected line gives no value, so neither store nor ModifiedFlag is touched.
  if (const auto value = AskNumber(tag, prompt, low, high)) {
    store(*value);
    ModifiedFlag = true;
  }
}

bool RunRow(const MenuRow& row) {
  switch (row.Kind) {
    case RowKind::Setting:
      // A Setting row naming NoSetting does nothing and keeps the menu running.
      if (row.Setting != NoSetting) SettingCommand(row);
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
