// Counters of the console's terminal output, for tests and benchmarks.
#pragma once

#include <cstdint>

namespace wConsole::detail {

struct ConsoleStats {
  std::uint64_t Frames = 0;       // frames that sent anything
  std::uint64_t FrameBytes = 0;   // bytes of those frames
  std::uint64_t FrameWrites = 0;  // write(2) calls those frames took
  std::uint64_t AllWrites = 0;    // write(2) calls on standard output in all
};

ConsoleStats Stats();

}  // namespace wConsole::detail
