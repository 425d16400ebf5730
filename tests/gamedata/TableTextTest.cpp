// The parameter table's defaults, the officer roster and the value texts.
#include <set>

#include "GameDataTestSupport.h"

namespace {

using namespace GameDataTest;

// The game-file maker keeps its own copy of the release's layout; the two
// must agree row for row, or the tests built on made files prove nothing.
TEST(ParameterTable, TheReleaseLayoutAgreesWithTheGameFileMakersCopy) {
  EXPECT_EQ(xData::GameFileSize, GameFileMaker::ReleaseSize);
  EXPECT_EQ(xData::MarkerOffsets[0], GameFileMaker::FirstMarkerOffset);
  EXPECT_EQ(xData::MarkerOffsets[1], GameFileMaker::SecondMarkerOffset);
  EXPECT_EQ(xData::CorrectionToggleOffset, GameFileMaker::ToggleOffset);
  ASSERT_EQ(static_cast<std::size_t>(xData::PatchPointCount), GameFileMaker::ReleasePatchPoints.size());
  for (const xData::PatchPointRow& row : xData::PatchPointTable) {
    SCOPED_TRACE(row.Name);
    // A row's Name is its 1-based position, so the maker's list is indexed one lower.
    const GameFileMaker::PatchPointDefault& made = GameFileMaker::ReleasePatchPoints[row.Name - 1];
    EXPECT_EQ(row.Offset, made.Offset);
    EXPECT_EQ(row.Value, made.Value);
  }
}

TEST(ParameterTable, InitDefaultsSetsTheReleaseTableInBothTables) {
  ASSERT_EQ(static_cast<std::size_t>(xData::PatchPointCount), GameFileMaker::ReleasePatchPoints.size());
  // Zeroing the current table first shows that InitDefaults fills it, rather than the check below
  // finding values left by an earlier test.
  xData::CurrentTable = {};
  xData::InitDefaults();
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    SCOPED_TRACE(position);
    const GameFileMaker::PatchPointDefault& release = GameFileMaker::ReleasePatchPoints[position - 1];
    EXPECT_EQ(At(xData::DefaultTable, position).Offset, release.Offset);
    EXPECT_EQ(At(xData::DefaultTable, position).Value, release.Value);
  }
  EXPECT_TRUE(SameTable(xData::CurrentTable, xData::DefaultTable));
}

TEST(ParameterTable, RestoreDefaultsResetsEveryPosition) {
  xData::InitDefaults();
  const xData::ParameterTable defaults = xData::DefaultTable;
  // Adding one wraps 255 to 0, so every value still differs from its default.
  for (xData::PatchPoint& row : xData::CurrentTable) row.Value = static_cast<std::uint8_t>(row.Value + 1);
  xData::RestoreDefaults();
  EXPECT_TRUE(SameTable(xData::CurrentTable, defaults));
  EXPECT_TRUE(SameTable(xData::DefaultTable, defaults));
}

TEST(OfficerText, PrefixesByTheLengthOfTheWrappedName) {
  struct Case {
    std::uint16_t Index;
    std::string Expected;
    std::size_t Length;
  };
  // The prefix shrinks as the name grows so the text stays 16 bytes. Index 2 has a 4-byte name
  // after a 10-byte prefix (10+2+4). Index 81 has an 8-byte name after a 6-byte prefix. Index 507
  // has a 6-byte name after an 8-byte prefix. From 508 there is no name, so the number is shown,
  // 17 bytes for three digits and 16 for four. 65535 gets only the number.
  const Case cases[] = {
      {2, "这些转移给(晗椤)", 16},
      {81, "这转给(蒴溟崂浈)", 16},
      {507, "这些转给(洙茗缭)", 16},
      {508, "这些转移给谁(508)", 17},
      {782, "这些转移给谁(782)", 17},
      {1000, "这些转移给(1000)", 16},
      {65535, "(65535)", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    const std::string text = xData::OfficerText(c.Index);
    EXPECT_EQ(text, c.Expected);
    EXPECT_EQ(text.size(), c.Length);
  }
  // The GBK bytes themselves, not only what this file's literals became.
  EXPECT_EQ(xData::OfficerText(508), "\xD5\xE2\xD0\xA9\xD7\xAA\xD2\xC6\xB8\xF8\xCB\xAD(508)");
}

TEST(OfficerText, EveryRosterNameFillsSixteenColumns) {
  // Each roster index from 0 to OfficerCount-1 has a name, so each text is exactly 16 bytes.
  for (std::uint16_t index = 0; index < xData::OfficerCount; ++index) {
    EXPECT_EQ(xData::OfficerText(index).size(), 16u) << index;
  }
}

TEST(YesNoText, ComparesTheValuesOnly) {
  // Equal values give the first text and different values the second; the offsets play no part.
  EXPECT_EQ(xData::YesNoText({100, 16}, {200, 16}), "(否)");
  EXPECT_EQ(xData::YesNoText({606775, 126}, {606775, 116}), "(是)");
  // This pins the literals' encoding, so a source saved in another encoding fails here rather than
  // in the cases above.
  EXPECT_EQ(std::string("(是)"), "(\xCA\xC7)");
  EXPECT_EQ(std::string("(否)"), "(\xB7\xF1)");
}

bool IsGbkPair(unsigned char lead, unsigned char trail) {
  // A GBK double-byte character has a lead byte from 0x81 to 0xFE and a trail byte from 0x40 to
  // 0xFE, excluding 0x7F.
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

// Double-byte characters throughout, apart from the one bracketed character
// that two of the 8-byte names carry.
TEST(OfficerRoster, HasTheGamesLengthsAndValidGbkNames) {
  std::map<std::size_t, int> lengths;
  int bracketed = 0;
  std::set<std::string_view> distinct;
  for (std::string_view name : xData::OfficerRoster) {
    SCOPED_TRACE(std::string(name));
    ++lengths[name.size()];
    distinct.insert(name);
    std::string_view rest = name;
    // Only the first four bytes of a bracketed name are checked pair by pair; the bracketed
    // character is checked on its own.
    if (name.size() == 8 && name[4] == '[' && name[7] == ']') {
      ++bracketed;
      ASSERT_TRUE(IsGbkPair(name[5], name[6]));
      rest = name.substr(0, 4);
    }
    for (std::size_t i = 0; i < rest.size(); i += 2) {
      // A name with an odd byte count fails here instead of reading past its end.
      ASSERT_LT(i + 1, rest.size());
      EXPECT_TRUE(IsGbkPair(rest[i], rest[i + 1])) << i;
    }
  }
  // 436 + 62 + 10 = 508 names, all distinct, which is OfficerCount.
  EXPECT_EQ(lengths, (std::map<std::size_t, int>{{4, 436}, {6, 62}, {8, 10}}));
  EXPECT_EQ(bracketed, 2);
  EXPECT_EQ(distinct.size(), xData::OfficerCount);
  for (std::size_t officer : {2, 8, 22}) EXPECT_EQ(xData::OfficerRoster[officer].size(), 4u) << officer;
}

}  // namespace
