// Menus are data: a page is a title, a table of rows and a choice prompt, and
// one routine (MenuLoop.h) draws and runs every page. A row says what it is (a
// setting of the settings model, a submenu, a confirmed action, a command, a
// line of text) and which key selects it; the key list the menu reads from
// and the tag a command echoes ("[1]") come from the rows themselves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "settings/SettingsModel.h"
#include "wConsole.h"

namespace Adjustor {

// Text written through the stream in the console's default colour.
inline constexpr int StreamColour = -1;

// A row's value part: the part between its parentheses is shown in Colour.
struct MenuValue {
  std::string Text;
  std::uint16_t Colour = wConsole::DarkGrey;
};

// What an action reports on the answer row.
struct Outcome {
  std::string_view Message;  // empty: nothing is reported
  std::uint16_t Colour = wConsole::Yellow;
  std::string_view Note{};   // empty, or a second line under the message, in red
};

// What a row is, which decides what its key does.
enum class RowKind : std::uint8_t {
  Text,      // a line of text, no key
  Setting,   // shows its setting's value; its key asks Question and stores the answer as the settings
             // model keeps that setting (a switch: Y/N; a number: typed within the setting's range)
  Submenu,   // Open shows a nested menu or page; nothing is echoed
  Confirm,   // Y/N question; Y runs Action and shows its outcome, N shows OnNo
  Command,   // Run holds a dialogue of its own; without one the key only leaves (Leaves)
};

// One row of a menu's table. Designated initializers name what a row needs;
// the fields that do not concern its kind keep their defaults. A row with a
// value names its setting: what it stores, its range and its value part come
// from the settings model, the row adds its key, label and question.
struct MenuRow {
  std::uint8_t Key = 0;                  // the key that selects the row; 0: none. A printable key is
                                         // echoed as "[Key]" beside the choice prompt
  std::array<std::uint8_t, 2> OtherKeys{};  // further keys that select it (0: unused)
  std::string_view Label{};              // the row's text; empty: a key with no line of its own
  RowKind Kind = RowKind::Text;
  std::string_view Question{};           // the question or number prompt on the answer row
  int Setting = NoSetting;               // Setting (or a Command that asks for it itself): the index in
                                         // SettingTable of the setting whose value the row shows
  Outcome (*Action)() = nullptr;         // Confirm: what Y does
  Outcome OnNo{};                        // Confirm: reported when the answer is N
  std::string_view UnsavedQuestion{};    // Confirm: asked in red instead while edits are unsaved
  void (*Open)() = nullptr;              // Submenu: the nested menu or page
  void (*Run)(std::string_view tag) = nullptr;  // Command: its dialogue, echoing tag
  int LabelColour = StreamColour;        // the whole line in this colour, without a value part
  bool Leaves = false;                   // the key leaves the menu: at once, or on Y to its question
};

// The setting a row shows; only for a row that shows one.
inline const Adjustor::Setting& SettingOf(const MenuRow& row) { return SettingTable[row.Setting]; }

struct MenuPage {
  std::string_view Title;  // bright red
  std::span<const MenuRow> Rows;
  std::string_view Prompt;  // yellow; the ChoicePoint follows it
};

// The pages of the main menu and of the war-power menu, also for the labels
// and titles of their settings (MenuSettings.h).
const MenuPage& MainMenuPage();
const MenuPage& WarPowerMenuPage();

}  // namespace Adjustor
