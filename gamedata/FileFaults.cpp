// The tests' fault plan for the file services. Module state: the plan, the
// writes counted since it was set, and whether its cut was reached.
#include "FileFaults.h"

#include "FileServices.h"

namespace xData::FileIo {

namespace {
FaultPlan plan{};
bool planned = false;
int writes = 0;
bool cut = false;
}  // namespace

void SetFaultPlan(const FaultPlan* given) {
  planned = given != nullptr;
  plan = planned ? *given : FaultPlan{};
  writes = 0;
  cut = false;
}

bool RunWasCut() { return cut; }

bool MayHold() { return !(planned && plan.NoHold); }

namespace Faults {

bool StopsWrite() {
  if (!planned) return false;
  if (cut) return true;
  ++writes;
  if (plan.CutAtWrite != 0 && writes >= plan.CutAtWrite) cut = true;
  return cut || writes == plan.FailWrite;
}

bool Cut() { return cut; }

bool HidesGeneration() { return planned && plan.NoGeneration; }

bool SkipsDiskWait() { return planned && plan.NoDiskWait; }

std::uint64_t SameIndex() { return planned ? plan.SameIndex : 0; }

}  // namespace Faults

}  // namespace xData::FileIo
