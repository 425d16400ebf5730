// Synthetic game files: see GameFileMaker.h.
#include "GameFileMaker.h"

#include <fstream>
#include <iterator>

namespace GameFileMaker {

const std::array<PatchPointDefault, 23> ReleasePatchPoints = {{
    {412534, 16}, {410324, 1},   {394964, 2},   {667895, 20},  {413122, 3},  {194982, 95},
    {371976, 158}, {371977, 161}, {394048, 255}, {394049, 118}, {394050, 6},  {610960, 16},
    {610942, 2},  {610973, 7},   {610946, 6},   {610997, 60},  {611012, 196}, {611014, 5},
    {610935, 22}, {610936, 0},   {606773, 2},   {606774, 0},   {606775, 116},
}};

const std::array<std::array<std::uint8_t, 3>, 2> CorrectionToggleStates = {{{155, 124, 21}, {150, 136, 19}}};

const std::array<PatchPointDefault, 10> CorrectionBytes = {{
    {83251, 117},  {626090, 117}, {373774, 160}, {373775, 130}, {373776, 146},
    {373777, 175}, {373784, 153}, {373785, 101}, {373786, 151}, {373787, 216},
}};

namespace {

// A xorshift sequence: varied bytes, identical on every run and platform.
// 'K' never occurs, so no four filler bytes can spell the marker.
void Fill(std::vector<std::uint8_t>& bytes) {
  // The seed must be nonzero, since xorshift maps zero to zero forever; a fixed seed makes the
  // filler the same on every run.
  std::uint32_t state = 0x2545F491u;
  for (std::uint8_t& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<std::uint8_t>(state >> 24);
    // Replacing 'K' with 'k' keeps any run of filler from spelling the marker.
    if (byte == 'K') byte = 'k';
  }
  // The first toggle state starts with 155, so keeping that byte off the filler means the file
  // starts in neither state. Files no longer than ToggleOffset skip the check.
  if (bytes.size() > ToggleOffset && bytes[ToggleOffset] == 155) bytes[ToggleOffset] = 154;
}

void PutClipped(std::vector<std::uint8_t>& bytes, std::uint32_t offset, const std::string& text) {
  // Stops at the file's end: with Size 87410, only "KO" of the first marker fits.
  for (std::size_t i = 0; i < text.size() && offset + i < bytes.size(); ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(text[i]);
  }
}

}  // namespace

// Steps run in order, each later one overwriting the earlier ones: filler, markers, defaults,
// Positions, Bytes. Defaults past the end are skipped silently, but an override past the end fails
// the call.
bool MakeGameFileBytes(const GameFileLayout& layout, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> bytes(layout.Size);
  Fill(bytes);
  PutClipped(bytes, FirstMarkerOffset, layout.FirstMarker);
  PutClipped(bytes, SecondMarkerOffset, layout.SecondMarker);
  for (const PatchPointDefault& point : ReleasePatchPoints) {
    if (point.Offset < bytes.size()) bytes[point.Offset] = point.Value;
  }
  for (const auto& [position, value] : layout.Positions) {
    // Position 0 and 24 are both refused, because positions index ReleasePatchPoints from 1.
    if (position < 1 || position > static_cast<int>(ReleasePatchPoints.size())) return false;
    const std::uint32_t offset = ReleasePatchPoints[position - 1].Offset;
    if (offset >= bytes.size()) return false;
    bytes[offset] = value;
  }
  for (const auto& [offset, value] : layout.Bytes) {
    if (offset >= bytes.size()) return false;
    bytes[offset] = value;
  }
  // out changes only on success.
  out = std::move(bytes);
  return true;
}

bool WriteGameFile(const std::string& path, const GameFileLayout& layout) {
  std::vector<std::uint8_t> bytes;
  if (!MakeGameFileBytes(layout, bytes)) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // Checking after close also catches write errors that appear when the stream is flushed.
  return !file.fail();
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Reaching the end of the file is normal; only bad() marks a read error.
  if (file.bad()) return false;
  out = std::move(bytes);
  return true;
}

}  // namespace GameFileMaker
