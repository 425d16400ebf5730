// The checks of a settings table, run when it compiles: each entry is
// sound on its own (a unique name, bytes and ranges that fit the patch points
// of xData's table, a form that has what it needs), and every patch point is
// written by exactly one setting, as the entries' own bytes, positions and
// forms say. A fault stops the build, and the compiler's "required from" note
// names the entry (SettingIsSound<Table, Index>, counting from 0) or the
// patch point (PatchPointIsKeptOnce<Table, Name>).
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

#include "settings/SettingsModel.h"
#include "xData.h"

namespace Adjustor {

constexpr bool NamesPatchPoint(int position) { return position >= 1 && position <= xData::PatchPointCount; }

// Names are written in every settings file: lower-case ASCII letters and
// underscores only.
constexpr bool IsPlainName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}

template <const auto& Table>
constexpr int SettingsNamed(std::string_view name) {
  int count = 0;
  for (const Setting& setting : Table) count += setting.Name == name ? 1 : 0;
  return count;
}

constexpr bool Keeps(const Setting& setting, int position) {
  const KeptPoints kept = PatchPointsOf(setting);
  for (std::size_t index = 0; index < kept.Count; ++index) {
    if (kept.Positions[index] == position) return true;
  }
  return false;
}

template <const auto& Table>
constexpr int KeepersOf(int position) {
  int count = 0;
  for (const Setting& setting : Table) count += Keeps(setting, position) ? 1 : 0;
  return count;
}

template <const auto& Table>
constexpr bool KeptBefore(std::size_t index, int position) {
  for (std::size_t before = 0; before < index; ++before) {
    if (Keeps(Table[before], position)) return true;
  }
  return false;
}

// A switch's bytes come first, each on a patch point; the unused ones follow.
constexpr bool SwitchBytesNamePatchPoints(const Setting& setting) {
  bool unused = false;
  for (const SwitchByte& byte : setting.Bytes) {
    if (byte.Position == xData::NoPatchPoint) {
      unused = true;
    } else if (unused || !NamesPatchPoint(byte.Position)) {
      return false;
    }
  }
  return true;
}

// A switch shows "on" when its first byte differs from the release's, so
// what it writes for no must be the release's own bytes.
constexpr bool NoIsTheRelease(const Setting& setting) {
  for (const SwitchByte& byte : setting.Bytes) {
    if (byte.Position != xData::NoPatchPoint && NamesPatchPoint(byte.Position) &&
        xData::PatchPointTable[byte.Position - 1].Value != byte.No) {
      return false;
    }
  }
  return true;
}

template <const auto& Table, std::size_t Index>
constexpr bool SettingIsSound() {
  constexpr const Setting& setting = Table[Index];
  static_assert(IsPlainName(setting.Name), "a setting's name is empty or holds a character other than a-z and _");
  static_assert(setting.Name != CorrectionName, "a setting takes the name of the correction's line");
  static_assert(SettingsNamed<Table>(setting.Name) == 1, "two settings share a name");
  if constexpr (IsSwitch(setting)) {
    static_assert(setting.Bytes[0].Position != xData::NoPatchPoint, "a switch has no bytes to write");
    static_assert(SwitchBytesNamePatchPoints(setting),
                  "a switch byte names no patch point of xData's table, or follows an unused one");
    static_assert(NoIsTheRelease(setting), "a switch's bytes for no are not the release's own bytes");
    static_assert(setting.Form == SettingForm::AsItsKind, "a switch is kept and shown only as a switch");
  } else {
    static_assert(NamesPatchPoint(setting.Position), "a number is kept at no patch point of xData's table");
    static_assert(setting.Low >= 0 && setting.Low <= setting.High,
                  "a number's range is empty or reaches below 0 (where the number rule's -1 would be accepted)");
    static_assert(setting.High <= (TakesTwoBytes(setting) ? 65535 : 255),
                  "a number's range does not fit its bytes (only an officer takes a second byte)");
    static_assert(!TakesTwoBytes(setting) || NamesPatchPoint(setting.Position + 1),
                  "an officer number above 255 needs the patch point after its low byte for its high byte");
  }
  static_assert(setting.Form != SettingForm::KeptTwice ||
                    (NamesPatchPoint(setting.Other) && setting.Low >= 1 && !TakesTwoBytes(setting)),
                "a number kept twice needs a patch point for its negation and a one-byte range above 0");
  static_assert(setting.Form != SettingForm::KeptAsDistance ||
                    (NamesPatchPoint(setting.Other) && KeptBefore<Table>(Index, setting.Other)),
                "a distance's base is kept by no setting before it");
  static_assert(setting.Form != SettingForm::ShownByNumber || setting.Kind == SettingKind::Officer,
                "only an officer number is shown by number");
  static_assert(setting.Form == SettingForm::KeptTwice || setting.Form == SettingForm::KeptAsDistance ||
                    setting.Other == xData::NoPatchPoint,
                "a setting names another patch point that its form does not use");
  return true;
}

template <const auto& Table, xData::PatchPointName Name>
constexpr bool PatchPointIsKeptOnce() {
  static_assert(KeepersOf<Table>(Name) != 0, "a patch point is written by no setting");
  static_assert(KeepersOf<Table>(Name) < 2, "a patch point is written by two settings");
  return true;
}

template <const auto& Table, std::size_t... Index>
constexpr bool SettingsAreSound(std::index_sequence<Index...>) {
  return (SettingIsSound<Table, Index>() && ...);
}

template <const auto& Table, std::size_t... Index>
constexpr bool PatchPointsAreKeptOnce(std::index_sequence<Index...>) {
  return (PatchPointIsKeptOnce<Table, static_cast<xData::PatchPointName>(Index + 1)>() && ...);
}

// True when every entry of Table is sound and every patch point is written
// by exactly one of them; a fault stops the build instead.
template <const auto& Table>
constexpr bool SettingTableIsSound() {
  return SettingsAreSound<Table>(std::make_index_sequence<std::size(Table)>{}) &&
         PatchPointsAreKeptOnce<Table>(std::make_index_sequence<xData::PatchPointCount>{});
}

}  // namespace Adjustor
