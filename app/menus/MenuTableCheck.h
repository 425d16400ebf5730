// The checks of a menu's table, run when the menu compiles: the rows that
// show a value are exactly the menu's span of the settings model's table, in
// its order, one row each; the page fits the screen. A row that breaks one
// stops the build, and the compiler's "required from" note names the table
// and the row's index in it (MenuRowIsSound<Rows, Index, Span>, counting
// from 0), or the setting of the span that has no row
// (SpanSettingHasRow<Rows, Span, Offset>). The spans of the menus together
// must be the whole table (SpansPartition<Spans>, naming the span).
#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>

#include "menus/MenuGeometry.h"
#include "menus/MenuTable.h"
#include "settings/SettingsModel.h"

namespace Adjustor {

// The settings of one menu: Count entries of SettingTable from First.
struct SettingSpan {
  std::size_t First = 0;
  std::size_t Count = 0;
};

constexpr int MenuLinesOf(std::span<const MenuRow> rows) {
  int lines = 0;
  for (const MenuRow& row : rows) lines += row.Label.empty() ? 0 : 1;
  return lines;
}

// The rows before index that show a setting.
constexpr std::size_t ValueRowsBefore(std::span<const MenuRow> rows, std::size_t index) {
  std::size_t count = 0;
  for (std::size_t before = 0; before < index; ++before) count += rows[before].Setting != NoSetting ? 1 : 0;
  return count;
}

// True when a row shows the setting that comes next in its menu's span.
constexpr bool NamesNextOfSpan(std::span<const MenuRow> rows, std::size_t index, SettingSpan span) {
  const std::size_t offset = ValueRowsBefore(rows, index);
  return offset < span.Count && span.First + offset < SettingCount &&
         rows[index].Setting == static_cast<int>(span.First + offset);
}

// A row's setting is an entry of the settings model's table.
constexpr bool NamesASetting(const MenuRow& row) {
  return row.Setting >= 0 && static_cast<std::size_t>(row.Setting) < SettingCount;
}

// The digits of a number of at most ten, written after text[length].
constexpr std::size_t AppendNumber(char* text, std::size_t length, int number) {
  char digits[12] = {};
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && count < sizeof digits);
  while (count > 0) text[length++] = digits[--count];
  return length;
}

// A number's question spells the range it takes, "(5-95)": it must be the
// range of the row's setting. A switch's question and a row whose range
// moves with another value (a command of its own) spell none.
constexpr bool QuestionSpellsItsRange(const MenuRow& row) {
  if (row.Kind != RowKind::Setting || !NamesASetting(row)) return true;
  const Setting& setting = SettingTable[row.Setting];
  if (IsSwitch(setting)) return true;
  char range[32] = {};
  std::size_t length = 0;
  range[length++] = '(';
  length = AppendNumber(range, length, setting.Low);
  range[length++] = '-';
  length = AppendNumber(range, length, setting.High);
  range[length++] = ')';
  return row.Question.find(std::string_view(range, length)) != std::string_view::npos;
}

template <const auto& Rows, std::size_t Index, SettingSpan Span>
constexpr bool MenuRowIsSound() {
  constexpr const MenuRow& row = Rows[Index];
  static_assert(row.Kind != RowKind::Setting || NamesASetting(row),
                "a setting's row names no setting of the settings model's table");
  static_assert(row.Setting == NoSetting || row.Kind == RowKind::Setting || row.Kind == RowKind::Command,
                "a row that is neither a setting's row nor a command of its own names a setting");
  static_assert(row.Setting == NoSetting || !row.Label.empty(), "a setting's row has no line to show its value on");
  static_assert(row.Kind != RowKind::Setting || !row.Question.empty(), "a setting's row has no question to ask");
  static_assert(QuestionSpellsItsRange(row), "a number's question does not spell its setting's range as (Low-High)");
  static_assert(row.Setting == NoSetting || NamesNextOfSpan(Rows, Index, Span),
                "a row shows another setting than the next one of its menu's span of the settings model's table");
  return true;
}

template <const auto& Rows, SettingSpan Span, std::size_t Offset>
constexpr bool SpanSettingHasRow() {
  static_assert(ValueRowsBefore(Rows, std::size(Rows)) > Offset, "a setting of the menu's span has no row in its table");
  return true;
}

template <const auto& Rows, SettingSpan Span, std::size_t... Index>
constexpr bool MenuRowsAreSound(std::index_sequence<Index...>) {
  return (MenuRowIsSound<Rows, Index, Span>() && ...);
}

template <const auto& Rows, SettingSpan Span, std::size_t... Offset>
constexpr bool SpanSettingsHaveRows(std::index_sequence<Offset...>) {
  return (SpanSettingHasRow<Rows, Span, Offset>() && ...);
}

// True when every row of Rows is sound, its value rows are the settings of
// Span in order, and the page of Lines lines that they make fits the screen;
// a fault stops the build instead. A page without settings keeps the empty
// span.
template <const auto& Rows, int Lines, SettingSpan Span = SettingSpan{}>
constexpr bool MenuTableIsSound() {
  static_assert(AnswerRowOf(MenuLinesOf(Rows)) <= LastAnswerRow,
                "the page has too many lines for the screen: its answer row lies below LastAnswerRow");
  static_assert(MenuLinesOf(Rows) == Lines, "the page's line count in MenuGeometry.h differs from its table");
  return MenuRowsAreSound<Rows, Span>(std::make_index_sequence<std::size(Rows)>{}) &&
         SpanSettingsHaveRows<Rows, Span>(std::make_index_sequence<Span.Count>{});
}

// Each span starts where the one before it ends, the first at the table's
// start; the last ends at the table's end.
template <const auto& Spans, std::size_t Index>
constexpr bool SpanFollows() {
  constexpr SettingSpan span = Spans[Index];
  if constexpr (Index == 0) {
    static_assert(span.First == 0, "the first menu's span does not start at the settings model's first entry");
  } else {
    static_assert(span.First == Spans[Index - 1].First + Spans[Index - 1].Count,
                  "a menu's span does not start where the one before it ends");
  }
  if constexpr (Index + 1 == std::size(Spans)) {
    static_assert(span.First + span.Count == SettingCount,
                  "the last menu's span does not end at the settings model's last entry");
  }
  return true;
}

template <const auto& Spans, std::size_t... Index>
constexpr bool SpansFollow(std::index_sequence<Index...>) {
  return (SpanFollows<Spans, Index>() && ...);
}

// True when the spans, in order, are the whole settings model's table, each
// setting in exactly one; a gap or an overlap stops the build instead.
template <const auto& Spans>
constexpr bool SpansPartition() {
  return SpansFollow<Spans>(std::make_index_sequence<std::size(Spans)>{});
}

}  // namespace Adjustor
