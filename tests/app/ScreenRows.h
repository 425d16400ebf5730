// The rows the pages land on, named once and taken from the program's own
// geometry (app/menus/MenuGeometry.h, which each menu's table is checked against
// when it compiles), so that a test reads like the screen it looks at.
#pragma once

#include "menus/MenuGeometry.h"

namespace AdjustorTest {

struct PageRows {
  int Title;   // the page's title; the first row below the banner
  int Choice;  // the choice prompt "请选择：", where the cursor waits for a key
  int Answer;  // questions, number prompts and outcome messages
  int Below;   // the row below the answer row: blank but for a note under a failure
  // The row of the page's line (counting from 1): in a menu, the line of
  // key [line].
  static constexpr int Line(int line) { return Adjustor::MenuLineRow(line); }
};

constexpr PageRows RowsOfPage(int lines) {
  return {Adjustor::MenuTitleRow, Adjustor::ChoiceRowOf(lines), Adjustor::AnswerRowOf(lines),
          Adjustor::AnswerRowOf(lines) + 1};
}

inline constexpr PageRows MainRows = RowsOfPage(Adjustor::MainMenuLines);
inline constexpr PageRows WarRows = RowsOfPage(Adjustor::WarPowerMenuLines);
inline constexpr PageRows TipsRows = RowsOfPage(Adjustor::TipsPageLines);

// A failure screen's framed message starts on the first row below the banner.
inline constexpr int BelowBanner = Adjustor::MenuTitleRow;

}  // namespace AdjustorTest
