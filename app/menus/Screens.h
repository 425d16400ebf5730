// The screens the run shows: the banner, the two menus and the tips page.
#pragma once

namespace Adjustor {

// The seven framed banner lines with the title and the version text.
void ShowBanner();

// The main menu loop; returns when the user has confirmed the exit.
void MainMenu();

// The nested menu of hidden war power, receivers and the special kill.
void WarPowerMenu();

// The page of hints behind key H; returns on 0, Backspace or Esc.
void ShowTipsPage();

}  // namespace Adjustor
