// The value parts of menu rows.
#include "menus/MenuValues.h"

#include <cstdio>

#include "xData.h"

namespace Adjustor {

int ValueAt(int position) { return xData::At(xData::CurrentTable, position).Value; }

void SetValue(int position, int value) {
  xData::At(xData::CurrentTable, position).Value = static_cast<std::uint8_t>(value);
}

int WordAt(int lowPosition) { return ValueAt(lowPosition) + 256 * ValueAt(lowPosition + 1); }

std::string TwoDigits(int number) {
  char text[16];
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
  std::snprintf(text, sizeof text, "(%d%%)", ValueAt(position));
  return {text};
}

}  // namespace

int NumberOf(const MenuRow& row) {
  return row.Kind == RowKind::Officer && TwoByteOfficer(row) ? WordAt(row.Position) : ValueAt(row.Position);
}

std::optional<MenuValue> RowValue(const MenuRow& row) {
  if (row.Value != nullptr) return row.Value();
  switch (row.Kind) {
    case RowKind::Switch:
      return SwitchValue(row.Bytes[0].Position);
    case RowKind::Percentage:
      return PercentageValue(row.Position);
    case RowKind::Count:
      return MenuValue{TwoDigits(ValueAt(row.Position))};
    case RowKind::Officer:
      return OfficerValue(NumberOf(row));
    default:
      return std::nullopt;
  }
}

}  // namespace Adjustor
