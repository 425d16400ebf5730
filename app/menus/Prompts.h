// The two dialogue patterns every menu command uses: a yes/no question and a
// typed number, both on the answer row two rows below the choice prompt.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/NumberRule.h"

namespace Adjustor {

// The cursor cell right after a menu's "请选择：", saved each time a menu draws
// itself; a command starts with the cursor standing there.
struct CellPosition {
  std::int16_t X = 0;
  std::int16_t Y = 0;
};
extern CellPosition ChoicePoint;

// The row of the last question or prompt (two below the choice prompt's row);
// result messages go there too.
extern std::int16_t AnswerRow;

// The keys a yes/no question returns.
enum Answer : std::uint8_t {
  AnswerYes = 89,  // Y
  AnswerNo = 78,   // N
  AnswerEsc = 27,
};

// Echoes tag beside the choice prompt, shows question on the answer row and
// waits for Y, N or Esc.
Answer AskYesNo(std::string_view tag, std::string_view question, std::uint16_t colour);

// Echoes tag, shows prompt on the answer row and reads a typed line. A number
// within low..high is returned; an empty line returns nothing at once; any
// other line shows the invalid-input message, waits, and returns nothing.
std::optional<int> AskNumber(std::string_view tag, std::string_view prompt, int low, int high);

// Puts message at the cursor (the start of the answer row) in colour, and a
// note, if any, on the row below it in red, and waits for Enter, Esc or Space with
// the cursor after the message.
void ShowAnswer(std::string_view message, std::uint16_t colour, std::string_view note = {});

// Blanks the screen from the start of the answer row and leaves the cursor
// there.
void ClearAnswerRow();


}  // namespace Adjustor
