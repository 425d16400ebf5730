// Reading, keeping and showing the settings of SettingTable in a
// ParameterTable. The table's entries are checked when this file compiles
// (SettingsCheck.h): a wrong entry stops the build, and the compiler's note
// names it.
#include "settings/SettingsModel.h"

#include <cstdio>

#include "settings/SettingsCheck.h"

namespace Adjustor {

static_assert(SettingTableIsSound<SettingTable>());

namespace {

int ByteAt(const xData::ParameterTable& table, int position) { return xData::At(table, position).Value; }

void PutByte(xData::ParameterTable& table, int position, int value) {
  xData::At(table, position).Value = static_cast<std::uint8_t>(value);
}

// The byte the known release holds at a position: a switch is on when its
// first byte differs from it.
std::uint8_t ReleaseByte(int position) { return xData::PatchPointTable[position - 1].Value; }

// A number with at least two digits between parentheses: 5 shows as (05).
std::string TwoDigits(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "(%.2d)", number);
  return text;
}

std::string Percentage(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "(%d%%)", number);
  return text;
}

// The setting that writes a position: a distance names its base by it.
const Setting* KeeperOf(xData::PatchPointName position) {
  for (const Setting& setting : SettingTable) {
    const KeptPoints kept = PatchPointsOf(setting);
    for (std::size_t index = 0; index < kept.Count; ++index) {
      if (kept.Positions[index] == position) return &setting;
    }
  }
  return nullptr;
}

}  // namespace

NumberRange SettingRange(const Setting& setting, const xData::ParameterTable& table) {
  if (IsSwitch(setting)) return {0, 1};
  if (setting.Form == SettingForm::KeptAsDistance) return {ByteAt(table, setting.Other) + setting.Low, setting.High};
  return {setting.Low, setting.High};
}

int SettingValue(const Setting& setting, const xData::ParameterTable& table) {
  if (IsSwitch(setting)) {
    const int first = setting.Bytes[0].Position;
    return ByteAt(table, first) != ReleaseByte(first) ? 1 : 0;
  }
  int value = ByteAt(table, setting.Position);
  if (TakesTwoBytes(setting)) value += 256 * ByteAt(table, setting.Position + 1);
  if (setting.Form == SettingForm::KeptAsDistance) value += ByteAt(table, setting.Other);
  return value;
}

void StoreSetting(const Setting& setting, xData::ParameterTable& table, int value) {
  if (IsSwitch(setting)) {
    for (const SwitchByte& byte : setting.Bytes) {
      if (byte.Position != xData::NoPatchPoint) PutByte(table, byte.Position, value != 0 ? byte.Yes : byte.No);
    }
    return;
  }
  switch (setting.Form) {
    case SettingForm::KeptAsDistance:
      PutByte(table, setting.Position, value - ByteAt(table, setting.Other));
      return;
    case SettingForm::KeptTwice:
      PutByte(table, setting.Position, value);
      PutByte(table, setting.Other, 256 - value);
      return;
    case SettingForm::AsItsKind:
    case SettingForm::ShownByNumber:
      break;
  }
  if (TakesTwoBytes(setting)) {
    PutByte(table, setting.Position, value % 256);
    PutByte(table, setting.Position + 1, value / 256);
  } else {
    PutByte(table, setting.Position, value);
  }
}

ShownValue ShownValueOf(const Setting& setting, const xData::ParameterTable& table) {
  const int value = SettingValue(setting, table);
  switch (setting.Kind) {
    case SettingKind::Switch: {
      const int first = setting.Bytes[0].Position;
      return {xData::YesNoText(xData::At(table, first), {0, ReleaseByte(first)})};
    }
    case SettingKind::Percentage:
      return {Percentage(value)};
    case SettingKind::Count:
      return {TwoDigits(value)};
    case SettingKind::Officer:
      break;
  }
  if (setting.Form == SettingForm::ShownByNumber) return {TwoDigits(value)};
  // A distance from its base can reach past 255, where the game has no
  // officer: the value names no one.
  if (setting.Form == SettingForm::KeptAsDistance && value > 255) return {"这些转移给(异常)", true};
  return {xData::OfficerText(static_cast<std::uint16_t>(value))};
}

std::string FileValueText(const Setting& setting, const xData::ParameterTable& table) {
  const int value = SettingValue(setting, table);
  if (IsSwitch(setting)) return value != 0 ? "yes" : "no";
  return std::to_string(value);
}

std::string RangeText(const Setting& setting, std::string_view to) {
  if (IsSwitch(setting)) return "yes/no";
  if (setting.Form == SettingForm::KeptAsDistance) {
    const Setting* base = KeeperOf(setting.Other);
    return std::string(base != nullptr ? base->Name : "?") + " + " + std::to_string(setting.Low) + std::string(to) +
           std::to_string(setting.High);
  }
  return std::to_string(setting.Low) + "-" + std::to_string(setting.High);
}

bool IsUsualForm(const Setting& setting, const xData::ParameterTable& table) {
  const int value = SettingValue(setting, table);
  const NumberRange range = SettingRange(setting, table);
  if (value < range.Low || value > range.High) return false;
  xData::ParameterTable stored = table;
  StoreSetting(setting, stored, value);
  const KeptPoints kept = PatchPointsOf(setting);
  for (std::size_t index = 0; index < kept.Count; ++index) {
    if (ByteAt(stored, kept.Positions[index]) != ByteAt(table, kept.Positions[index])) return false;
  }
  return true;
}

bool CorrectionInForce(const std::array<std::uint8_t, 3>& toggle) {
  // State A is what the correction's first application writes.
  return toggle[0] == xData::CorrectionStateA[0];
}

std::string CorrectionValue(const std::array<std::uint8_t, 3>& toggle) {
  return CorrectionInForce(toggle) ? "(已修正)" : "(未修正)";
}

}  // namespace Adjustor
