// Tables that the compile-time checks must refuse, one fault per case: the
// build defines one BAD_<case> and compiles this file alone, expecting the
// check's message and the note that names the entry, row or span. Without a
// case the file compiles, so that a refusal is the case's own. Each bad
// settings table is the real one with one change, so that nothing else in it
// is wrong.
#include <array>
#include <cstddef>

#include "cli/CommandTableCheck.h"
#include "menus/MenuSettings.h"
#include "menus/MenuTableCheck.h"
#include "settings/SettingsCheck.h"
#include "settings/SettingsModel.h"

namespace {

using namespace Adjustor;

using Table = std::array<Setting, SettingCount>;

template <typename Change>
constexpr Table Changed(Change change) {
  Table table{};
  for (std::size_t index = 0; index < SettingCount; ++index) table[index] = SettingTable[index];
  change(table);
  return table;
}

// A row names a setting by its index in SettingTable.
[[maybe_unused]] constexpr int S(std::size_t index) { return static_cast<int>(index); }

#if defined(BAD_NAME_TWICE)
constexpr Table Bad = Changed([](Table& t) { t[1].Name = t[0].Name; });
#elif defined(BAD_CORRECTION_NAME)
constexpr Table Bad = Changed([](Table& t) { t[2].Name = CorrectionName; });
#elif defined(BAD_NAME_NOT_PLAIN)
constexpr Table Bad = Changed([](Table& t) { t[3].Name = "Formation percent"; });
#elif defined(BAD_POINT_WRITTEN_TWICE)
// ruler_may_be_strategist writes rewards_keep_command's byte too.
constexpr Table Bad = Changed([](Table& t) { t[0].Bytes[1] = {xData::RewardsKeepCommand, 0, 1}; });
#elif defined(BAD_POINT_WRITTEN_BY_NONE)
// The age no longer keeps its negation.
constexpr Table Bad = Changed([](Table& t) {
  t[11].Form = SettingForm::AsItsKind;
  t[11].Other = xData::NoPatchPoint;
});
#elif defined(BAD_SWITCH_WITHOUT_BYTES)
constexpr Table Bad = Changed([](Table& t) { t[4].Bytes[0] = {}; });
#elif defined(BAD_SWITCH_NO_NOT_THE_RELEASE)
constexpr Table Bad = Changed([](Table& t) { t[6].Bytes[2].No = 7; });
#elif defined(BAD_NUMBER_AT_NO_POINT)
constexpr Table Bad = Changed([](Table& t) { t[3].Position = xData::PatchPointNameEnd; });
#elif defined(BAD_RANGE_BELOW_ZERO)
constexpr Table Bad = Changed([](Table& t) { t[8].Low = -1; });
#elif defined(BAD_RANGE_PAST_ITS_BYTE)
constexpr Table Bad = Changed([](Table& t) { t[7].High = 256; });
#elif defined(BAD_OFFICER_WITHOUT_HIGH_BYTE)
// The last patch point has none after it for a high byte.
constexpr Table Bad = Changed([](Table& t) {
  t[15] = Setting{.Name = t[15].Name, .Kind = SettingKind::Officer, .Position = xData::SpecialKillBelowToo, .High = 300};
});
#elif defined(BAD_DISTANCE_FROM_A_LATER_BASE)
constexpr Table Bad = Changed([](Table& t) { t[10].Other = xData::OskettYearsPerPoint; });
#elif defined(BAD_KEPT_TWICE_WITHOUT_NEGATION)
constexpr Table Bad = Changed([](Table& t) { t[11].Other = xData::NoPatchPoint; });
#elif defined(BAD_SHOWN_BY_NUMBER_NOT_OFFICER)
constexpr Table Bad = Changed([](Table& t) { t[7].Form = SettingForm::ShownByNumber; });
#else
constexpr Table Bad = Changed([](Table&) {});
#endif
static_assert(SettingTableIsSound<Bad>());

#if defined(BAD_ROW_WITHOUT_SETTING)
constexpr MenuRow Rows[] = {{.Key = '1', .Label = "[1]", .Kind = RowKind::Setting, .Question = "?", .Setting = S(0)},
                            {.Key = '2', .Label = "[2]", .Kind = RowKind::Setting, .Question = "?"}};
#elif defined(BAD_ROWS_OUT_OF_ORDER)
constexpr MenuRow Rows[] = {{.Key = '1', .Label = "[1]", .Kind = RowKind::Setting, .Question = "?", .Setting = S(1)},
                            {.Key = '2', .Label = "[2]", .Kind = RowKind::Setting, .Question = "?", .Setting = S(0)}};
#elif defined(BAD_SETTING_WITHOUT_ROW)
constexpr MenuRow Rows[] = {{.Key = '1', .Label = "[1]", .Kind = RowKind::Setting, .Question = "?", .Setting = S(0)},
                            {.Key = '2', .Label = "[2]", .Kind = RowKind::Confirm, .Question = "?"}};
#elif defined(BAD_SUBMENU_NAMES_SETTING)
constexpr MenuRow Rows[] = {{.Key = '1', .Label = "[1]", .Kind = RowKind::Setting, .Question = "?", .Setting = S(0)},
                            {.Key = '2', .Label = "[2]", .Kind = RowKind::Submenu, .Setting = S(1)}};
#else
constexpr MenuRow Rows[] = {{.Key = '1', .Label = "[1]", .Kind = RowKind::Setting, .Question = "?", .Setting = S(0)},
                            {.Key = '2', .Label = "[2]", .Kind = RowKind::Command, .Setting = S(1)}};
#endif
static_assert(MenuTableIsSound<Rows, 2, SettingSpan{0, 2}>());

// A number's question spells its range; formation_learning_percent takes 5-95.
#if defined(BAD_QUESTION_WITHOUT_ITS_RANGE)
constexpr MenuRow RangeRows[] = {{.Key = '4', .Label = "[4]", .Kind = RowKind::Setting, .Question = "(5-96)", .Setting = S(3)}};
#else
constexpr MenuRow RangeRows[] = {{.Key = '4', .Label = "[4]", .Kind = RowKind::Setting, .Question = "(5-95)", .Setting = S(3)}};
#endif
static_assert(MenuTableIsSound<RangeRows, 1, SettingSpan{3, 1}>());

#if defined(BAD_SPANS_WITH_A_GAP)
constexpr SettingSpan Spans[] = {MainMenuSettings, {WarPowerMenuSettings.First + 1, WarPowerMenuSettings.Count - 1}};
#elif defined(BAD_SPANS_SHORT_OF_THE_END)
constexpr SettingSpan Spans[] = {MainMenuSettings, {WarPowerMenuSettings.First, WarPowerMenuSettings.Count - 1}};
#else
constexpr SettingSpan Spans[] = {MainMenuSettings, WarPowerMenuSettings};
#endif
static_assert(SpansPartition<Spans>());

// A command table like the program's, each row with a handler of its own.
int Help(const CommandLine&) { return 0; }
int Show(const CommandLine&) { return 0; }
int Import(const CommandLine&) { return 0; }
int Restore(const CommandLine&) { return 0; }
constexpr CommandEntry HelpRow{"-h", "--help", "", Help, nullptr, {}, true, "/?", "", "", "", ""};
constexpr CommandEntry ShowRow{"", "--show", "", Show, nullptr, {}, false, "", "[GAME]", "", "", ""};
constexpr CommandEntry RestoreRow{"", "--restore", "", Restore, nullptr, {}, false, "", "[GAME] [--dry-run]", "", "", ""};
#if defined(BAD_SYNOPSIS_WITHOUT_FLAG)
// --dry-run goes with it, but its synopsis does not show it.
constexpr CommandEntry ImportRow{"", "--import", "FILE", Import, nullptr, {}, false, "", "[GAME]", "", "", ""};
#else
constexpr CommandEntry ImportRow{"", "--import", "FILE", Import, nullptr, {}, false, "", "[GAME] [--dry-run]", "", "", ""};
#endif
#if defined(BAD_FLAG_WITH_NO_SUCH_ACTION)
// --restore misspelt.
constexpr CommandEntry DryRunRow{"", "--dry-run", "", nullptr, &CommandLine::DryRun, {"--import", "--restor"},
                                 false, "", "", "", "", ""};
#else
constexpr CommandEntry DryRunRow{"", "--dry-run", "", nullptr, &CommandLine::DryRun, {"--import", "--restore"},
                                 false, "", "", "", "", ""};
#endif
#if defined(BAD_COMMAND_REUSES_HANDLER)
// A new option, written right below --show, that runs --show's handler.
constexpr CommandEntry Commands[] = {HelpRow, ShowRow,
                                     {"", "--list-names", "", Show, nullptr, {}, false, "", "[GAME]", "", "", ""},
                                     ImportRow, RestoreRow, DryRunRow};
#elif defined(BAD_OPTION_FORM_TWICE)
// "-H" is "/h" on Windows, which letter case aside is help's "-h".
int Hide(const CommandLine&) { return 0; }
constexpr CommandEntry Commands[] = {HelpRow, ShowRow, ImportRow, RestoreRow, DryRunRow,
                                     {"-H", "--hide", "", Hide, nullptr, {}, false, "", "", "", "", ""}};
#else
constexpr CommandEntry Commands[] = {HelpRow, ShowRow, ImportRow, RestoreRow, DryRunRow};
#endif
static_assert(CommandTableIsSound<Commands>());

}  // namespace
