// The checks of a menu's table, run when the menu compiles: every row that
// keeps a number or writes a switch names patch points of xData's table, a
// switch has its bytes, and the page fits the screen. A row that breaks one
// stops the build, and the compiler's "required from" note names the table
// and the row's index in it (MenuRowIsSound<Rows, Index>, counting from 0).
#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <utility>

#include "menus/MenuGeometry.h"
#include "menus/MenuTable.h"
#include "xData.h"

namespace Adjustor {

constexpr bool NamesPatchPoint(int position) { return position >= 1 && position <= xData::PatchPointCount; }

constexpr bool KeepsNumber(const MenuRow& row) {
  return row.Kind == RowKind::Percentage || row.Kind == RowKind::Count || row.Kind == RowKind::Officer;
}

// The bytes a switch writes come first, each on a patch point; the unused
// ones follow.
constexpr bool SwitchBytesNamePatchPoints(const MenuRow& row) {
  bool unused = false;
  for (const SwitchByte& byte : row.Bytes) {
    if (byte.Position == xData::NoPatchPoint) {
      unused = true;
    } else if (unused || !NamesPatchPoint(byte.Position)) {
      return false;
    }
  }
  return true;
}

constexpr int MenuLinesOf(std::span<const MenuRow> rows) {
  int lines = 0;
  for (const MenuRow& row : rows) lines += row.Label.empty() ? 0 : 1;
  return lines;
}

template <const auto& Rows, std::size_t Index>
constexpr bool MenuRowIsSound() {
  constexpr const MenuRow& row = Rows[Index];
  static_assert(row.Kind != RowKind::Switch || row.Bytes[0].Position != xData::NoPatchPoint,
                "a switch row has no bytes to write");
  static_assert(SwitchBytesNamePatchPoints(row), "a switch byte names no patch point of xData's table");
  static_assert(!KeepsNumber(row) || NamesPatchPoint(row.Position),
                "a number row keeps its number at no patch point of xData's table");
  static_assert(!KeepsNumber(row) || !TwoByteOfficer(row) || NamesPatchPoint(row.Position + 1),
                "an officer number above 255 needs the patch point after its low byte for its high byte");
  return true;
}

template <const auto& Rows, std::size_t... Index>
constexpr bool MenuRowsAreSound(std::index_sequence<Index...>) {
  return (MenuRowIsSound<Rows, Index>() && ...);
}

// True when every row of Rows is sound and the page of Lines lines that they
// make fits the screen; a fault stops the build instead.
template <const auto& Rows, int Lines>
constexpr bool MenuTableIsSound() {
  static_assert(AnswerRowOf(MenuLinesOf(Rows)) <= LastAnswerRow,
                "the page has too many lines for the screen: its answer row lies below LastAnswerRow");
  static_assert(MenuLinesOf(Rows) == Lines, "the page's line count in MenuGeometry.h differs from its table");
  return MenuRowsAreSound<Rows>(std::make_index_sequence<std::size(Rows)>{});
}

}  // namespace Adjustor
