// GameFileMaker: writes synthetic game files of the known release's form, for
// tests and demonstrations. No file of the game itself is ever needed.
//
// A made file is, unless the caller overrides it:
//   - exactly 825784 bytes long;
//   - "KOEI" at offsets 87408 and 382748;
//   - the release's default byte at each of the 23 patch points;
//   - everywhere else a fixed filler (the same on every run) that never
//     spells "KOEI" and does not hold 155 at the correction's toggle offset
//     325957, so the correction's first application writes state A.
//
// Overrides, applied in this order: Size (the file is cut or zero-padded to
// it; markers and patch points that no longer fit are left out), the two
// markers, Positions, then Bytes. Positions and Bytes must land inside the
// file, else nothing is written and the call answers false.
//
// The release's layout is kept here independently of the adjustor's own
// tables, so that tests built on these files check the adjustor against a
// second source.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace GameFileMaker {

constexpr std::uint32_t ReleaseSize = 825784;
constexpr std::uint32_t FirstMarkerOffset = 87408;
constexpr std::uint32_t SecondMarkerOffset = 382748;
constexpr std::uint32_t ToggleOffset = 325957;

struct PatchPointDefault {
  std::uint32_t Offset;
  std::uint8_t Value;
};

// The release's 23 patch points; index 0 is position 1.
extern const std::array<PatchPointDefault, 23> ReleasePatchPoints;

// The one-time correction: the two states its three toggle bytes at
// ToggleOffset take, and the ten bytes it writes elsewhere.
extern const std::array<std::array<std::uint8_t, 3>, 2> CorrectionToggleStates;
extern const std::array<PatchPointDefault, 10> CorrectionBytes;

struct GameFileLayout {
  std::uint32_t Size = ReleaseSize;
  // Written at their offsets as given (any length, may be empty to leave the
  // filler there), clipped to the file's size.
  std::string FirstMarker = "KOEI";
  std::string SecondMarker = "KOEI";
  // Position 1..23 -> the byte to hold instead of the default.
  std::map<int, std::uint8_t> Positions{};
  // Any offset -> byte, applied last (e.g. the correction's toggle bytes).
  std::map<std::uint32_t, std::uint8_t> Bytes{};
};

// The bytes of the file that layout describes; false (and out untouched) when a
// position is outside 1..23 or a position or byte override lies past the end.
bool MakeGameFileBytes(const GameFileLayout& layout, std::vector<std::uint8_t>& out);

// Creates or replaces the file at path with the made bytes. True when it was
// written completely.
bool WriteGameFile(const std::string& path, const GameFileLayout& layout = {});

// Reads the whole file at path into out. False when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out);

}  // namespace GameFileMaker
