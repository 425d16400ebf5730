// The shared command kinds. Every command ends by returning to its menu's
// loop, which draws the menu again and so shows the new values and wipes the
// answer rows.
#include "MenuCommands.h"

#include "Adjustor.h"
#include "xData.h"

namespace Adjustor {

int ValueAt(int position) { return xData::At(xData::CurrentTable, position).Value; }

void SetValue(int position, int value) {
  xData::At(xData::CurrentTable, position).Value = static_cast<std::uint8_t>(value);
}

int WordAt(int lowPosition) { return ValueAt(lowPosition) + 256 * ValueAt(lowPosition + 1); }

MenuValue SwitchValue(int position) {
  return {xData::YesNoText(xData::At(xData::CurrentTable, position), xData::At(xData::DefaultTable, position))};
}

void SwitchCommand(std::string_view tag, std::string_view question, std::span<const SwitchByte> bytes) {
  const Answer answer = AskYesNo(tag, question, wConsole::Yellow);
  if (answer == AnswerEsc) return;
  ModifiedFlag = true;
  for (const SwitchByte& byte : bytes) SetValue(byte.Position, answer == AnswerYes ? byte.Yes : byte.No);
}

void NumberCommand(std::string_view tag, std::string_view prompt, int low, int high,
                   const std::function<void(int)>& store) {
  if (const auto value = AskNumber(tag, prompt, low, high)) {
    store(*value);
    ModifiedFlag = true;
  }
}

void ByteCommand(std::string_view tag, std::string_view prompt, int low, int high, int position) {
  NumberCommand(tag, prompt, low, high, [position](int value) { SetValue(position, value); });
}

void OfficerNumberCommand(std::string_view tag, std::string_view prompt, int lowPosition) {
  NumberCommand(tag, prompt, 0, 782, [lowPosition](int value) {
    SetValue(lowPosition, value % 256);
    SetValue(lowPosition + 1, value / 256);
  });
}

Answer ConfirmCommand(std::string_view tag, std::string_view question, Outcome (*action)()) {
  const Answer answer = AskYesNo(tag, question, wConsole::Yellow);
  if (answer == AnswerYes) {
    ClearAnswerRow();
    const Outcome outcome = action();
    ShowAnswer(outcome.Message, outcome.Colour);
  }
  return answer;
}

}  // namespace Adjustor
