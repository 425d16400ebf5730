// xData: the model of the game executable Main.exe and every read and write
// of it. The game's rules that the adjustor changes are single bytes at fixed
// offsets (patch points); the ParameterTable holds all 23 of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xUnit.h"

namespace xData {

struct PatchPoint {
  std::uint32_t Offset;  // byte offset from the start of Main.exe
  std::uint8_t Value;    // the byte that belongs there
};

constexpr int PatchPointCount = 23;

// Positions 1 to 23 live at indices 0 to 22; use At() to address a position.
using ParameterTable = std::array<PatchPoint, PatchPointCount>;

inline PatchPoint& At(ParameterTable& table, int position) { return table[position - 1]; }
inline const PatchPoint& At(const ParameterTable& table, int position) { return table[position - 1]; }

// The one release of Main.exe whose layout the adjustor knows.
constexpr std::uint32_t GameFileSize = 825784;
constexpr std::array<std::uint32_t, 2> MarkerOffsets = {87408, 382748};
constexpr std::string_view Marker = "KOEI";

// The one-time correction: a three-byte toggle and ten fixed bytes.
constexpr std::uint32_t CorrectionToggleOffset = 325957;
constexpr std::array<std::uint8_t, 3> CorrectionStateA = {155, 124, 21};
constexpr std::array<std::uint8_t, 3> CorrectionStateB = {150, 136, 19};
constexpr std::array<PatchPoint, 10> CorrectionBytes = {{
    {83251, 117}, {626090, 117}, {373774, 160}, {373775, 130}, {373776, 146},
    {373777, 175}, {373784, 153}, {373785, 101}, {373786, 151}, {373787, 216},
}};

// The values the menus show and edit, and the defaults of every position.
// Both hold zeros until InitDefaults runs.
extern ParameterTable CurrentTable;
extern ParameterTable DefaultTable;

// The three timestamps of Main.exe captured by CheckGameFile; every
// successful write puts them back.
struct FileTimeSet {
  xUnit::DateTime Creation;
  xUnit::DateTime LastWrite;
  xUnit::DateTime LastAccess;
};
extern FileTimeSet FileTimes;

// Fills DefaultTable with the 23 offsets and defaults, then copies it into
// CurrentTable.
void InitDefaults();

// Copies every row of DefaultTable over CurrentTable. Nothing is written to
// the file.
void RestoreDefaults();

// True when a regular file exists at path and is the known release. Captures
// FileTimes whenever a file exists there, even when it is then rejected.
bool CheckGameFile(const std::string& path);

// Reads the byte at each row's offset into the row's value, positions 1 to
// 23 in order. True when all 23 were read.
bool LoadTable(const std::string& path, ParameterTable& table);

// Writes the 23 values at their offsets, then restores FileTimes. True when
// every byte was written and the file closed.
bool SaveTable(const std::string& path, const ParameterTable& table);

// Flips the three-byte toggle (state A <-> B, anything else -> A), writes the
// ten fixed bytes, then restores FileTimes.
bool ApplyCorrection(const std::string& path);

// The bytes of the one-time correction as a file holds them: the three-byte
// toggle, then the ten fixed bytes in the order the correction writes them.
using CorrectionState = std::array<std::uint8_t, 3 + CorrectionBytes.size()>;

// Reads the correction's three toggle bytes (whose first byte tells whether
// the correction is in force), nothing else.
bool ReadCorrectionToggle(const std::string& path, std::array<std::uint8_t, 3>& toggle);

// Reads all the correction's bytes.
bool ReadCorrectionState(const std::string& path, CorrectionState& state);

// Writes the correction's bytes as given (to put back a copy's state), in the
// same careful way as SaveTable, then restores FileTimes.
bool WriteCorrectionState(const std::string& path, const CorrectionState& state);

// The officer roster: 508 names in GBK, indexed by the game's officer number.
constexpr std::size_t OfficerCount = 508;
extern const std::array<std::string_view, OfficerCount> OfficerRoster;

// "这些转移给(name)" and its siblings: an officer number as the menus show it.
std::string OfficerText(std::uint16_t index);

// "(是)" when the values differ, "(否)" when they are equal.
std::string YesNoText(const PatchPoint& current, const PatchPoint& defaults);

}  // namespace xData
