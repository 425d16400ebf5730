// Drawing menu pages. Stream text and direct colour writes share the cursor;
// every stream piece is flushed before a direct write so that the coloured
// piece lands right behind it.
#include "MenuView.h"

#include <iostream>

#include "Adjustor.h"
#include "Prompts.h"

namespace Adjustor {

void WriteLine(std::string_view text) { std::cout << text << "\r\n" << std::flush; }

void WriteMenuValue(std::string_view text, std::uint16_t colour) {
  std::string_view head = text;
  std::string_view middle;
  std::string_view tail;
  const std::size_t open = text.find('(');
  const std::size_t close = text.find(')');
  // Only a ')' found after the '(' splits the text: "(是)" gives head "(", middle "是" and tail ")".
  // Without such a pair, the whole text is written plainly and middle and tail stay empty.
  if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
    head = text.substr(0, open + 1);
    middle = text.substr(open + 1, close - open - 1);
    tail = text.substr(close);
  }
  std::cout << head << std::flush;
  wConsole::WriteColor(middle, colour, false);
  WriteLine(tail);
}

void DrawMenu(const MenuPage& page) {
  wConsole::GotoXY(0, 0);
  wConsole::ClearFrom(0, 8);
  wConsole::WriteColor(page.Title, wConsole::Red, true);
  WriteLine(MenuSeparator);
  for (const MenuEntry& entry : page.Entries) {
    // An entry with an empty label only binds a key and draws no row.
    if (entry.Label.empty()) continue;
    if (entry.LabelColour != StreamColour) {
      wConsole::WriteColor(entry.Label, static_cast<std::uint16_t>(entry.LabelColour), true);
    } else if (entry.Value != nullptr) {
      // The label is flushed first so that WriteMenuValue's coloured part continues on the same
      // line.
      std::cout << entry.Label << std::flush;
      const MenuValue value = entry.Value();
      WriteMenuValue(value.Text, value.Colour);
    } else {
      WriteLine(entry.Label);
    }
  }
  wConsole::WriteColor(page.Prompt, wConsole::Yellow, false);
  wConsole::WhereXY(ChoicePoint.X, ChoicePoint.Y);
  WriteLine("");
  WriteLine(MenuSeparator);
  wConsole::GotoXY(ChoicePoint.X, ChoicePoint.Y);
}

void RunMenu(const MenuPage& page, const wConsole::KeySet& keys) {
  for (;;) {
    DrawMenu(page);
    // The list is reassigned on each pass, so whatever a command left in the shared list is
    // replaced before the next read.
    MenuKeys = keys;
    const std::uint8_t key = wConsole::ReadKeyFrom(MenuKeys, true);
    for (const MenuEntry& entry : page.Entries) {
      // The first matching entry that has a command runs; a key with no command simply redraws the
      // page.
      if (entry.Key == key && entry.Command != nullptr) {
        // A command that returns false leaves RunMenu; one that returns true leads to a redraw.
        if (!entry.Command()) return;
        break;
      }
    }
  }
}

}  // namespace Adjustor
