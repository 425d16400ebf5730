// Internal to the file services: what the tests' fault plan (SetFaultPlan)
// asks of each service. Without a plan every answer is "no fault".
#pragma once

#include <cstdint>

namespace xData::FileIo::Faults {

// Counts a write about to be made; true when the plan fails it (an I/O error
// or the cut).
bool StopsWrite();

// True once the plan's cut was reached: every service fails from then on.
bool Cut();

// True when the plan hides the inode generation.
bool HidesGeneration();

// True when a flush is to succeed without waiting for the disk.
bool SkipsDiskWait();

// The inode number every file is to report, or 0.
std::uint64_t SameIndex();

}  // namespace xData::FileIo::Faults
