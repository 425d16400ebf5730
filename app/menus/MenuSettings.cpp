// The lines of the settings in the two menus' tables.
#include "menus/MenuSettings.h"

#include "menus/MenuTable.h"

namespace Adjustor {

MenuLine MenuLineOf(const Setting& setting) {
  for (const MenuPage* page : {&MainMenuPage(), &WarPowerMenuPage()}) {
    for (const MenuRow& row : page->Rows) {
      if (row.Setting != NoSetting && &SettingOf(row) == &setting) return {page->Title, row.Label};
    }
  }
  // Every setting has its row (MenuTableCheck.h); a setting of another
  // table has none.
  return {};
}

}  // namespace Adjustor
