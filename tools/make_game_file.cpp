// make-game-file: writes a synthetic game file of the known release's form.
//
//   make-game-file <path> [--size N] [--position P=V]... [--byte OFFSET=V]...
//                  [--first-marker TEXT] [--second-marker TEXT]
//
// Numbers are decimal or hexadecimal with 0x. --position sets patch point P
// (1..23) to V, --byte sets the byte at OFFSET to V (0..255), applied after
// the positions. A marker TEXT replaces "KOEI" at its offset; an empty TEXT
// leaves the filler there. Exit codes: 0 written, 1 the file could not be
// written, 2 bad arguments (usage printed to stderr).
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "GameFileMaker.h"

namespace {

// The largest --size accepted: far beyond any game file, small enough to
// build in memory.
constexpr std::uint64_t MaxSize = 64u * 1024u * 1024u;

int Usage() {
  std::fputs(
      "usage: make-game-file <path> [--size N] [--position P=V]... [--byte OFFSET=V]...\n"
      "                      [--first-marker TEXT] [--second-marker TEXT]\n"
      "Writes a synthetic game file: 825784 bytes, \"KOEI\" at 87408 and 382748,\n"
      "the default byte at each of the 23 patch points, filler elsewhere.\n"
      "Numbers are decimal or 0x-hexadecimal; P is 1..23, V is 0..255.\n",
      stderr);
  return 2;
}

bool ParseNumber(std::string_view text, std::uint64_t max, std::uint64_t& value) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  std::uint64_t result = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    result = result * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (result > max) return false;
  }
  value = result;
  return true;
}

// "KEY=VALUE" with both parts numbers within their limits.
bool ParsePair(std::string_view text, std::uint64_t maxKey, std::uint64_t& key, std::uint64_t& value) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  return ParseNumber(text.substr(0, equals), maxKey, key) &&
         ParseNumber(text.substr(equals + 1), 255, value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage();
  const std::string path = argv[1];
  GameFileMaker::GameFileLayout layout;

  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string_view argument = argv[++i];
    std::uint64_t key = 0;
    std::uint64_t value = 0;
    if (option == "--size") {
      if (!ParseNumber(argument, MaxSize, value)) return Usage();
      layout.Size = static_cast<std::uint32_t>(value);
    } else if (option == "--position") {
      if (!ParsePair(argument, 23, key, value) || key < 1) return Usage();
      layout.Positions[static_cast<int>(key)] = static_cast<std::uint8_t>(value);
    } else if (option == "--byte") {
      if (!ParsePair(argument, UINT32_MAX, key, value)) return Usage();
      layout.Bytes[static_cast<std::uint32_t>(key)] = static_cast<std::uint8_t>(value);
    } else if (option == "--first-marker") {
      layout.FirstMarker = std::string(argument);
    } else if (option == "--second-marker") {
      layout.SecondMarker = std::string(argument);
    } else {
      return Usage();
    }
  }

  std::vector<std::uint8_t> bytes;
  if (!GameFileMaker::MakeGameFileBytes(layout, bytes)) {
    std::fputs("make-game-file: a position or byte lies outside the file\n", stderr);
    return Usage();
  }
  if (!GameFileMaker::WriteGameFile(path, layout)) {
    std::fprintf(stderr, "make-game-file: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
