// The ParameterTable instances, filled from PatchPointTable, and the checks
// that the tables of the known release hold together. The checks run when
// this file compiles: a row that breaks one stops the build, and the
// compiler's "required from" note names the row (RowIsSound<Name>).
#include <cstddef>
#include <utility>

#include "xData.h"

namespace xData {

ParameterTable CurrentTable{};
ParameterTable DefaultTable{};

namespace {

static_assert(PatchPointCount == PatchPointNameEnd - 1,
              "every name in PatchPointName needs its row in PatchPointTable, and every row its name");

constexpr bool IsCorrectionByte(std::uint32_t offset) {
  for (const PatchPoint& point : CorrectionBytes) {
    if (point.Offset == offset) return true;
  }
  return offset >= CorrectionToggleOffset && offset < CorrectionToggleOffset + CorrectionStateA.size();
}

constexpr bool IsMarkerByte(std::uint32_t offset) {
  for (const std::uint32_t marker : MarkerOffsets) {
    if (offset >= marker && offset < marker + Marker.size()) return true;
  }
  return false;
}

constexpr int RowsAt(std::uint32_t offset) {
  int rows = 0;
  for (const PatchPointRow& row : PatchPointTable) rows += row.Offset == offset ? 1 : 0;
  return rows;
}

template <PatchPointName Name>
constexpr bool RowIsSound() {
  constexpr PatchPointRow row = PatchPointTable[Name - 1];
  static_assert(row.Name == Name, "PatchPointTable lists its rows in the order of PatchPointName");
  static_assert(row.Offset != 0, "a patch point's offset is zero");
  static_assert(row.Offset < GameFileSize, "a patch point's offset lies outside Main.exe");
  static_assert(RowsAt(row.Offset) == 1, "two patch points share an offset");
  static_assert(!IsMarkerByte(row.Offset), "a patch point lies on a marker of the known release");
  static_assert(!IsCorrectionByte(row.Offset), "a patch point lies on a byte that the correction writes");
  return true;
}

template <std::size_t... Index>
constexpr bool RowsAreSound(std::index_sequence<Index...>) {
  return (RowIsSound<static_cast<PatchPointName>(Index + 1)>() && ...);
}
static_assert(RowsAreSound(std::make_index_sequence<PatchPointCount>{}));

}  // namespace

void InitDefaults() {
  for (const PatchPointRow& row : PatchPointTable) At(DefaultTable, row.Name) = {row.Offset, row.Value};
  RestoreDefaults();
}

void RestoreDefaults() {
  // Whole rows, so the offsets travel with the values.
  CurrentTable = DefaultTable;
}

}  // namespace xData
