// The ParameterTable instances and their defaults: the 23 patch points of the
// known release of Main.exe, in the order in which every file operation
// visits them.
#include "xData.h"

namespace xData {

ParameterTable CurrentTable{};
ParameterTable DefaultTable{};

namespace {

// Offset in Main.exe and the byte the release ships there, positions 1 to 23.
constexpr ParameterTable ReleaseDefaults = {{
    {412534, 16},   //  1 a ruler may be his own strategist
    {410324, 1},    //  2 rewards do not use up a command
    {394964, 2},    //  3 captured officers are not executed
    {667895, 20},   //  4 percent chance of learning a formation
    {413122, 3},    //  5 a general's post may be given more than once
    {194982, 95},   //  6 secluded officers shown (byte 1 of 3)
    {371976, 158},  //  7 byte 2 of the same switch
    {371977, 161},  //  8 byte 3 of the same switch
    {394048, 255},  //  9 a destroyed computer ruler surrenders (byte 1 of 3)
    {394049, 118},  // 10 byte 2 of the same switch
    {394050, 6},    // 11 byte 3 of the same switch
    {610960, 16},   // 12 Vardoc's hidden war power
    {610942, 2},    // 13 who receives Vardoc's points
    {610973, 7},    // 14 Misrel's hidden war power
    {610946, 6},    // 15 who receives Misrel's points, relative to 13
    {610997, 60},   // 16 age from which Oskett gains war power
    {611012, 196},  // 17 the same age negated (256 - age)
    {611014, 5},    // 18 years per point Oskett gains
    {610935, 22},   // 19 who receives Oskett's points, low byte
    {610936, 0},    // 20 high byte of the same officer
    {606773, 2},    // 21 officer whose special kill cannot be broken, low byte
    {606774, 0},    // 22 high byte of the same officer
    {606775, 116},  // 23 every officer numbered below 21/22 is unbreakable too
}};

}  // namespace

void InitDefaults() {
  for (int position = 1; position <= PatchPointCount; ++position) {
    At(DefaultTable, position) = At(ReleaseDefaults, position);
  }
  RestoreDefaults();
}

void RestoreDefaults() {
  // Whole rows, so the offsets travel with the values.
  for (int position = 1; position <= PatchPointCount; ++position) {
    At(CurrentTable, position) = At(DefaultTable, position);
  }
}

}  // namespace xData
