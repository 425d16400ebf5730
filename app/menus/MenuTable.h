// Menus are data: a page is a title, a table of rows and a choice prompt, and
// one routine (MenuLoop.h) draws and runs every page. A row says what it is (a switch with
// its bytes, a percentage, a count, an officer, a submenu, a confirmed action,
// a line of text) and which key selects it; the key list the menu reads from
// and the tag a command echoes ("[1]") come from the rows themselves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "wConsole.h"
#include "xData.h"

namespace Adjustor {

// Text written through the stream in the console's default colour.
inline constexpr int StreamColour = -1;

// A row's value part: the part between its parentheses is shown in Colour.
struct MenuValue {
  std::string Text;
  std::uint16_t Colour = wConsole::DarkGrey;
};

// One byte of a switch and what Y and N write into it.
struct SwitchByte {
  xData::PatchPointName Position;
  std::uint8_t Yes;
  std::uint8_t No;
};

// A switch writes at most this many bytes; a SwitchByte at NoPatchPoint is
// unused.
inline constexpr std::size_t MaxSwitchBytes = 3;

// What an action reports on the answer row.
struct Outcome {
  std::string_view Message;  // empty: nothing is reported
  std::uint16_t Colour = wConsole::Yellow;
  std::string_view Note{};   // empty, or a second line under the message, in red
};

// What a row is, which decides its value part and what its key does.
enum class RowKind : std::uint8_t {
  Text,        // a line of text, no key
  Switch,      // Y/N question writing Bytes; shows "(是)" or "(否)"
  Percentage,  // number in Low..High kept at Position; shows "(20%)"
  Count,       // number in Low..High kept at Position; shows at least two digits, "(07)"
  Officer,     // officer number in Low..High kept at Position (and Position + 1, low byte first, when
               // High is above 255); shows the officer's name
  Submenu,     // Open shows a nested menu or page; nothing is echoed
  Confirm,     // Y/N question; Y runs Action and shows its outcome, N shows OnNo
  Command,     // Run holds a dialogue of its own; without one the key only leaves (Leaves)
};

// One row of a menu's table. Designated initializers name what a row needs;
// the fields that do not concern its kind keep their defaults.
struct MenuRow {
  std::uint8_t Key = 0;                  // the key that selects the row; 0: none. A printable key is
                                         // echoed as "[Key]" beside the choice prompt
  std::array<std::uint8_t, 2> OtherKeys{};  // further keys that select it (0: unused)
  std::string_view Label{};              // the row's text; empty: a key with no line of its own
  RowKind Kind = RowKind::Text;
  std::string_view Question{};           // the question or number prompt on the answer row
  xData::PatchPointName Position = xData::NoPatchPoint;  // Percentage, Count, Officer: where the number is kept
  int Low = 0;                           // Percentage, Count, Officer: the accepted range
  int High = 0;
  SwitchByte Bytes[MaxSwitchBytes] = {};  // Switch: written in order; the first one's state is shown
  Outcome (*Action)() = nullptr;         // Confirm: what Y does
  Outcome OnNo{};                        // Confirm: reported when the answer is N
  std::string_view UnsavedQuestion{};    // Confirm: asked in red instead while edits are unsaved
  void (*Store)(int value) = nullptr;    // a number kept otherwise than its kind keeps it
  MenuValue (*Value)() = nullptr;        // a value part other than its kind shows
  void (*Open)() = nullptr;              // Submenu: the nested menu or page
  void (*Run)(std::string_view tag) = nullptr;  // Command: its dialogue, echoing tag
  int LabelColour = StreamColour;        // the whole line in this colour, without a value part
  bool Leaves = false;                   // the key leaves the menu: at once, or on Y to its question
};

// Officer numbers above 255 need a second byte; a range that stays below
// needs only one.
constexpr bool TwoByteOfficer(const MenuRow& row) { return row.High > 255; }

struct MenuPage {
  std::string_view Title;  // bright red
  std::span<const MenuRow> Rows;
  std::string_view Prompt;  // yellow; the ChoicePoint follows it
};

// The pages of the main menu and of the war-power menu, also for showing and
// changing their settings without the screens (the command line's settings).
const MenuPage& MainMenuPage();
const MenuPage& WarPowerMenuPage();

}  // namespace Adjustor
