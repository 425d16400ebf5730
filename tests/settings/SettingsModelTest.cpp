// The settings model over a ParameterTable of its own: which bytes each
// setting writes, every setting stored and read back at the edges of its
// range, the usual form of the bytes, and Misrel's receiver, whose range and
// bytes follow Vardoc's.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "PatchPointNames.h"
#include "settings/SettingsModel.h"
#include "xData.h"

namespace {

using Adjustor::FindSetting;
using Adjustor::Setting;

// The bytes the known release holds, as loading it gives them.
xData::ParameterTable ReleaseTable() {
  // Every row of the patch-point table sets both the offset and the byte of its entry, so the
  // returned table holds the release's bytes at every listed position and zero elsewhere.
  xData::ParameterTable table{};
  for (const xData::PatchPointRow& row : xData::PatchPointTable) xData::At(table, row.Name) = {row.Offset, row.Value};
  return table;
}

// Only the byte is read and the offset is ignored, so every comparison below compares bytes alone.
int Byte(const xData::ParameterTable& table, int position) { return xData::At(table, position).Value; }

// The value is narrowed to a byte: 256 would be stored as 0. The cases here pass 0 to 255.
void Put(xData::ParameterTable& table, int position, int value) {
  xData::At(table, position).Value = static_cast<std::uint8_t>(value);
}

// An unknown name throws with the name as its message. A misspelt case then fails and names
// itself, instead of dereferencing a null setting.
const Setting& Named(std::string_view name) {
  const Setting* setting = FindSetting(name);
  if (setting == nullptr) throw std::invalid_argument(std::string(name));
  return *setting;
}

TEST(SettingsModel, EveryPatchPointBelongsToExactlyOneNamedSetting) {
  // The bytes each setting keeps, found by storing a value and seeing what
  // moves: together they are the 23 patch points, none twice.
  std::multiset<int> kept;
  // A name seen before makes insert report false, so a duplicate setting name fails here.
  std::set<std::string> names;
  for (const Setting& setting : Adjustor::AllSettings()) {
    EXPECT_TRUE(names.insert(std::string(setting.Name)).second) << setting.Name;
    // A name may hold only lowercase ASCII letters and underscores; a digit, a capital or a space
    // fails.
    for (const char c : setting.Name) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << setting.Name;
    // Each setting starts from its own fresh release table, so bytes moved by one setting are
    // never counted against another.
    const xData::ParameterTable before = ReleaseTable();
    xData::ParameterTable table = before;
    const Adjustor::NumberRange range = Adjustor::SettingRange(setting, table);
    // This picks a value unlike the current one: the range's Low when the setting already reads
    // High, else High. vardoc_receiver reads 2 in the release, so 254 is stored.
    const int other = Adjustor::SettingValue(setting, table) == range.High ? range.Low : range.High;
    // A switch always gets 1. A switch whose bytes already held what yes writes would move
    // nothing, and its points would be counted zero times below.
    Adjustor::StoreSetting(setting, table, Adjustor::IsSwitch(setting) ? 1 : other);
    // Positions are numbered from 1 to PatchPointCount inclusive, here and in every loop below.
    for (int position = 1; position <= xData::PatchPointCount; ++position) {
      if (Byte(before, position) != Byte(table, position)) kept.insert(position);
    }
  }
  // The correction's name must stay out of the settings, so no setting can be mistaken for it.
  EXPECT_FALSE(names.contains(std::string(Adjustor::CorrectionName)));
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    // Exactly one: a byte moved by two settings and a byte moved by none both fail, and NameOf
    // names the position.
    EXPECT_EQ(kept.count(position), 1u) << AdjustorTest::NameOf(position);
  }
}

// Edge says which end of SettingRange the case's Value must equal.
enum class Edge { Low, High };

struct Stored {
  const char* Name;
  Edge At;
  int Value;
  // The pairs are positions and the bytes expected after the store; every other position must keep
  // the release's byte. Officer numbers keep their low byte first, so 782 is 14 + 3 × 256. The
  // age's negation is 256 minus the age: 1 gives 255 and 99 gives 157.
  std::vector<std::pair<xData::PatchPointName, int>> Bytes;  // what the store writes
  const char* Shown;                                          // the menu's value part (ASCII cases only)
};

// Every setting at both edges of its range, from the release's bytes.
const Stored EdgeCases[] = {
    {"ruler_may_be_strategist", Edge::Low, 0, {{xData::RulerMayBeStrategist, 16}}, nullptr},
    {"ruler_may_be_strategist", Edge::High, 1, {{xData::RulerMayBeStrategist, 0}}, nullptr},
    {"rewards_keep_command", Edge::High, 1, {{xData::RewardsKeepCommand, 0}}, nullptr},
    {"captives_not_executed", Edge::High, 1, {{xData::CapturedNotExecuted, 1}}, nullptr},
    {"formation_learning_percent", Edge::Low, 5, {{xData::FormationChance, 5}}, "(5%)"},
    {"formation_learning_percent", Edge::High, 95, {{xData::FormationChance, 95}}, "(95%)"},
    {"general_post_repeatable", Edge::High, 1, {{xData::GeneralPostRepeats, 0}}, nullptr},
    {"show_secluded_officers",
     Edge::High,
     1,
     {{xData::SecludedShownByte1, 223}, {xData::SecludedShownByte2, 0}, {xData::SecludedShownByte3, 0}},
     nullptr},
    {"show_secluded_officers",
     Edge::Low,
     0,
     {{xData::SecludedShownByte1, 95}, {xData::SecludedShownByte2, 158}, {xData::SecludedShownByte3, 161}},
     nullptr},
    {"destroyed_ruler_surrenders",
     Edge::High,
     1,
     {{xData::RulerSurrendersByte1, 233}, {xData::RulerSurrendersByte2, 6}, {xData::RulerSurrendersByte3, 1}},
     nullptr},
    {"vardoc_hidden_power", Edge::Low, 1, {{xData::VardocWarPower, 1}}, "(01)"},
    {"vardoc_hidden_power", Edge::High, 99, {{xData::VardocWarPower, 99}}, "(99)"},
    {"vardoc_receiver", Edge::Low, 0, {{xData::VardocReceiver, 0}}, nullptr},
    {"vardoc_receiver", Edge::High, 254, {{xData::VardocReceiver, 254}}, nullptr},
    {"misrel_hidden_power", Edge::Low, 1, {{xData::MisrelWarPower, 1}}, "(01)"},
    // Vardoc's receiver is 2 in the release: Misrel's starts at 3.
    {"misrel_receiver", Edge::Low, 3, {{xData::MisrelReceiverDistance, 1}}, nullptr},
    {"misrel_receiver", Edge::High, 255, {{xData::MisrelReceiverDistance, 253}}, nullptr},
    {"oskett_growth_age", Edge::Low, 1, {{xData::OskettAge, 1}, {xData::OskettAgeNegated, 255}}, "(01)"},
    {"oskett_growth_age", Edge::High, 99, {{xData::OskettAge, 99}, {xData::OskettAgeNegated, 157}}, "(99)"},
    {"oskett_growth_years", Edge::High, 10, {{xData::OskettYearsPerPoint, 10}}, "(10)"},
    {"oskett_receiver", Edge::Low, 0, {{xData::OskettReceiverLow, 0}, {xData::OskettReceiverHigh, 0}}, nullptr},
    {"oskett_receiver", Edge::High, 782, {{xData::OskettReceiverLow, 14}, {xData::OskettReceiverHigh, 3}}, nullptr},
    {"special_kill_officer", Edge::Low, 0, {{xData::SpecialKillLow, 0}, {xData::SpecialKillHigh, 0}}, "(00)"},
    {"special_kill_officer", Edge::High, 782, {{xData::SpecialKillLow, 14}, {xData::SpecialKillHigh, 3}}, "(782)"},
    {"special_kill_all_before", Edge::High, 1, {{xData::SpecialKillBelowToo, 126}}, nullptr},
};

class StoredAtAnEdge : public testing::TestWithParam<Stored> {};

TEST_P(StoredAtAnEdge, ReadsBackInTheUsualFormAndTouchesNothingElse) {
  const Stored& stored = GetParam();
  const Setting& setting = Named(stored.Name);
  // The untouched release table is kept as `before` so that the expected bytes can be built from
  // it.
  const xData::ParameterTable before = ReleaseTable();
  xData::ParameterTable table = before;
  const Adjustor::NumberRange range = Adjustor::SettingRange(setting, table);
  // The range is read from the release table because Misrel's range depends on Vardoc's receiver
  // there. This first proves that the case's Value really is the edge it claims.
  EXPECT_EQ(stored.At == Edge::Low ? range.Low : range.High, stored.Value);

  Adjustor::StoreSetting(setting, table, stored.Value);
  // The expected table is the release with only the case's bytes overwritten. Comparing all
  // positions makes any stray write fail, not just a wrong write to the setting's own bytes.
  xData::ParameterTable expected = before;
  for (const auto& [position, value] : stored.Bytes) Put(expected, position, value);
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    EXPECT_EQ(Byte(table, position), Byte(expected, position)) << AdjustorTest::NameOf(position);
  }
  // Reading back must give the stored value, so the store and the read agree on byte order,
  // negation and distance.
  EXPECT_EQ(Adjustor::SettingValue(setting, table), stored.Value);
  EXPECT_TRUE(Adjustor::IsUsualForm(setting, table));
  // In the file form a switch is "yes" or "no" and a number is plain decimal.
  EXPECT_EQ(Adjustor::FileValueText(setting, table),
            Adjustor::IsSwitch(setting) ? (stored.Value != 0 ? "yes" : "no") : std::to_string(stored.Value));
  if (stored.Shown != nullptr) {
    EXPECT_EQ(Adjustor::ShownValueOf(setting, table).Text, stored.Shown);
  }
  // No edge value may be flagged abnormal, even where Shown is not checked.
  EXPECT_FALSE(Adjustor::ShownValueOf(setting, table).Abnormal);
}

INSTANTIATE_TEST_SUITE_P(Settings, StoredAtAnEdge, testing::ValuesIn(EdgeCases));

struct Bytes {
  const char* Name;
  std::vector<std::pair<xData::PatchPointName, int>> Set;  // over the release's bytes
  bool Usual;
};

// An age of 30 counts as usual only with a negation of 226, which is 256 − 30.
const Bytes FormCases[] = {
    {"show_secluded_officers", {}, true},
    {"show_secluded_officers", {{xData::SecludedShownByte2, 0}}, false},  // neither all yes nor all no
    {"destroyed_ruler_surrenders", {{xData::RulerSurrendersByte1, 233}}, false},
    {"ruler_may_be_strategist", {{xData::RulerMayBeStrategist, 7}}, false},  // on, yet not the byte yes writes
    {"formation_learning_percent", {{xData::FormationChance, 4}}, false},
    {"oskett_growth_years", {{xData::OskettYearsPerPoint, 0}}, false},
    {"oskett_growth_age", {{xData::OskettAge, 30}}, false},  // its negation says 60
    {"oskett_growth_age", {{xData::OskettAge, 30}, {xData::OskettAgeNegated, 226}}, true},
    {"oskett_receiver", {{xData::OskettReceiverLow, 15}, {xData::OskettReceiverHigh, 3}}, false},  // 783
    {"vardoc_receiver", {{xData::VardocReceiver, 255}}, false},
    {"misrel_receiver", {{xData::MisrelReceiverDistance, 0}}, false},  // Vardoc's own receiver
};

class BytesHeld : public testing::TestWithParam<Bytes> {};

TEST_P(BytesHeld, AreInTheUsualFormOnlyAsTheMenusWriteThem) {
  // Each case starts from the release and changes only the bytes it lists, so whether the form is
  // usual depends on those bytes alone.
  xData::ParameterTable table = ReleaseTable();
  for (const auto& [position, value] : GetParam().Set) Put(table, position, value);
  EXPECT_EQ(Adjustor::IsUsualForm(Named(GetParam().Name), table), GetParam().Usual);
}

INSTANTIATE_TEST_SUITE_P(Settings, BytesHeld, testing::ValuesIn(FormCases));

TEST(SettingsModel, MisrelsReceiverFollowsVardocs) {
  const Setting& vardoc = Named("vardoc_receiver");
  const Setting& misrel = Named("misrel_receiver");
  xData::ParameterTable table = ReleaseTable();
  // RangeText is given no table, so the low end is spelt as the base setting's name plus 1 and not
  // as a number.
  EXPECT_EQ(Adjustor::RangeText(misrel), "vardoc_receiver + 1 to 255");

  // With Vardoc's receiver at 100, Misrel's range starts one above it.
  Adjustor::StoreSetting(vardoc, table, 100);
  EXPECT_EQ(Adjustor::SettingRange(misrel, table).Low, 101);
  EXPECT_EQ(Adjustor::SettingRange(misrel, table).High, 255);
  // The release's distance, 6, now from 100.
  EXPECT_EQ(Adjustor::SettingValue(misrel, table), 106);
  // Storing 200 writes the distance 200 − 100 = 100, not the receiver itself.
  Adjustor::StoreSetting(misrel, table, 200);
  EXPECT_EQ(Byte(table, xData::MisrelReceiverDistance), 100);
  EXPECT_EQ(Adjustor::SettingValue(misrel, table), 200);

  // Vardoc's receiver moved on without Misrel's distance: 250 + 100 names
  // no officer.
  Adjustor::StoreSetting(vardoc, table, 250);
  // 250 + 100 = 350 exceeds a byte. It is reported as is, not wrapped or clamped, and the file
  // text keeps it.
  EXPECT_EQ(Adjustor::SettingValue(misrel, table), 350);
  EXPECT_EQ(Adjustor::FileValueText(misrel, table), "350");
  EXPECT_FALSE(Adjustor::IsUsualForm(misrel, table));
  EXPECT_TRUE(Adjustor::ShownValueOf(misrel, table).Abnormal);
  // The shown text carries the abnormal mark in place of a number.
  EXPECT_EQ(Adjustor::ShownValueOf(misrel, table).Text, "这些转移给(异常)");
}

TEST(SettingsModel, TheCorrectionIsInForceByItsFirstToggleByte) {
  // Only the first toggle byte decides the state: A's first byte with the other two at zero still
  // counts as in force.
  EXPECT_TRUE(Adjustor::CorrectionInForce(xData::CorrectionStateA));
  EXPECT_FALSE(Adjustor::CorrectionInForce(xData::CorrectionStateB));
  EXPECT_TRUE(Adjustor::CorrectionInForce({xData::CorrectionStateA[0], 0, 0}));
}

}  // namespace
