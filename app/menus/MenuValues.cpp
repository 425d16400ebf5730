// The value parts of menu rows.
#include "menus/MenuValues.h"

#include "xData.h"

namespace Adjustor {

std::optional<MenuValue> RowValue(const MenuRow& row) {
  if (row.Setting == NoSetting) return std::nullopt;
  const ShownValue shown = ShownValueOf(SettingOf(row), xData::CurrentTable);
  return MenuValue{shown.Text, shown.Abnormal ? wConsole::White : wConsole::DarkGrey};
}

}  // namespace Adjustor
