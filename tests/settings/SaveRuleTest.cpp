// The save refuses clashing receivers of hidden war power.
#include <gtest/gtest.h>

#include "settings/SaveRule.h"

namespace {

struct Receivers {
  int Vardoc;     // VardocReceiver
  int Distance;   // MisrelReceiverDistance: Misrel's receiver = Vardoc + Distance
  int OskettLow;  // OskettReceiverLow
  int OskettHigh; // OskettReceiverHigh
  bool Collide;
};

const Receivers Cases[] = {
    {2, 6, 22, 0, false},    // the defaults: 2, 8 and 22
    {2, 6, 2, 0, true},      // Oskett's receiver is Vardoc's
    {2, 6, 8, 0, true},      // Oskett's receiver is Misrel's
    {250, 6, 22, 0, true},   // Misrel's receiver 256 lies beyond 255
    {250, 5, 22, 0, false},  // 255 is still allowed
    {5, 0, 22, 0, false},    // Vardoc's and Misrel's alike do not refuse
    {2, 6, 2, 1, false},     // 258 is not 2: no cut to a byte
    {254, 255, 253, 1, true},// Misrel 509: beyond 255, and equal to Oskett's
    {0, 1, 0, 0, true},
};

class SaveRule : public testing::TestWithParam<Receivers> {};

TEST_P(SaveRule, RefusesClashingReceivers) {
  xData::ParameterTable table{};
  xData::At(table, xData::VardocReceiver).Value = static_cast<std::uint8_t>(GetParam().Vardoc);
  xData::At(table, xData::MisrelReceiverDistance).Value = static_cast<std::uint8_t>(GetParam().Distance);
  xData::At(table, xData::OskettReceiverLow).Value = static_cast<std::uint8_t>(GetParam().OskettLow);
  xData::At(table, xData::OskettReceiverHigh).Value = static_cast<std::uint8_t>(GetParam().OskettHigh);
  EXPECT_EQ(Adjustor::ReceiversCollide(table), GetParam().Collide);
}

INSTANTIATE_TEST_SUITE_P(Receivers, SaveRule, testing::ValuesIn(Cases));

}  // namespace
