// Settings files: the names and rows behind them, export and import through
// CurrentTable, every kind of wrong line, and the encodings a file may come in.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SharedState.h"
#include "MenuCommands.h"
#include "SettingsFile.h"
#include "SettingsTable.h"
#include "TestText.h"
#include "xData.h"

namespace {

using Adjustor::AllSettings;
using Adjustor::ApplySettingsText;
using Adjustor::SettingsProblem;

class SettingsFile : public testing::Test {
 protected:
  void SetUp() override { xData::InitDefaults(); }

  static int Byte(int position) { return xData::At(xData::CurrentTable, position).Value; }
};

TEST_F(SettingsFile, EveryPatchPointBelongsToExactlyOneNamedSetting) {
  // The bytes each setting keeps, found by storing a value and seeing what
  // moves: together they are the 23 patch points, none twice.
  std::multiset<int> kept;
  std::set<std::string> names;
  for (const Adjustor::Setting& setting : AllSettings()) {
    EXPECT_TRUE(names.insert(std::string(setting.Name)).second) << setting.Name;
    for (const char c : setting.Name) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << setting.Name;
    EXPECT_EQ(Adjustor::RowOf(setting).Key, setting.Key) << setting.Name;
    xData::InitDefaults();
    const xData::ParameterTable before = xData::CurrentTable;
    const Adjustor::NumberRange range = Adjustor::RangeOf(setting);
    const int other = Adjustor::ValueText(setting) == std::to_string(range.High) ? range.Low : range.High;
    Adjustor::StoreSetting(setting, Adjustor::IsSwitch(setting) ? 1 : other);
    for (int position = 1; position <= xData::PatchPointCount; ++position) {
      if (xData::At(before, position).Value != Byte(position)) kept.insert(position);
    }
  }
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    EXPECT_EQ(kept.count(position), 1u) << "position " << position;
  }
}

TEST_F(SettingsFile, ExportThenImportGivesBackTheSameTable) {
  // Values off every default, Misrel's receiver above Vardoc's.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"ruler_may_be_strategist", "yes"}, {"formation_learning_percent", "95"}, {"show_secluded_officers", "yes"},
      {"vardoc_receiver", "100"},         {"misrel_receiver", "200"},           {"oskett_growth_age", "1"},
      {"oskett_receiver", "782"},         {"special_kill_officer", "256"},      {"special_kill_all_before", "yes"}};
  std::string file;
  for (const auto& [name, value] : values) file += name + " = " + value + "\n";
  ASSERT_TRUE(ApplySettingsText(file).empty());
  const xData::ParameterTable edited = xData::CurrentTable;
  EXPECT_EQ(Byte(xData::OskettAgeNegated), 255);                 // the age kept twice
  EXPECT_EQ(Byte(xData::MisrelReceiverDistance), 100);                 // Misrel's receiver as a distance
  EXPECT_EQ(Byte(xData::OskettReceiverLow) + 256 * Byte(xData::OskettReceiverHigh), 782);

  const std::string exported = Adjustor::ExportText();
  xData::InitDefaults();
  ASSERT_TRUE(ApplySettingsText(exported).empty()) << exported;
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    EXPECT_EQ(Byte(position), xData::At(edited, position).Value) << "position " << position;
  }
}

TEST_F(SettingsFile, TheExportShowsEachMenuLineAndItsRangeAboveItsValue) {
  const std::string text = Adjustor::ExportText();
  const std::string percent = TestText::Utf8FromGbk("# 主功能菜单 [4].战场上学习阵型的几率(20%)  allowed: 5-95\n") +
                              "formation_learning_percent = 20\n";
  EXPECT_NE(text.find(percent), std::string::npos) << text;
  const std::string officer =
      TestText::Utf8FromGbk("# 武力和必杀 [8].必杀不可破的武将(02)  allowed: 0-782\n") + "special_kill_officer = 2\n";
  EXPECT_NE(text.find(officer), std::string::npos) << text;
  EXPECT_NE(text.find("ruler_may_be_strategist = no\n"), std::string::npos);
  EXPECT_NE(text.find("misrel_receiver = 8\n"), std::string::npos);
}

struct WrongFile {
  const char* Name;
  const char* Text;
  std::vector<SettingsProblem> Problems;
};

class WrongSettings : public SettingsFile, public testing::WithParamInterface<WrongFile> {};

TEST_P(WrongSettings, AreReportedByLineAndChangeNothing) {
  const WrongFile& wrong = GetParam();
  // Good lines around the wrong ones must not go in either.
  const std::vector<SettingsProblem> problems = ApplySettingsText(wrong.Text);
  ASSERT_EQ(problems.size(), wrong.Problems.size());
  for (std::size_t i = 0; i < problems.size(); ++i) {
    EXPECT_EQ(problems[i].Line, wrong.Problems[i].Line);
    EXPECT_EQ(problems[i].What, wrong.Problems[i].What);
  }
  xData::ParameterTable defaults = xData::CurrentTable;
  xData::InitDefaults();
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    EXPECT_EQ(xData::At(defaults, position).Value, Byte(position)) << "position " << position;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WrongSettings,
    testing::Values(
        WrongFile{"UnknownName", "vardoc_hidden_power = 20\nvardoc_power = 20\n", {{2, "unknown name 'vardoc_power'"}}},
        WrongFile{"Repeated",
                  "# comment\noskett_growth_years = 2\n\noskett_growth_years = 3\n",
                  {{4, "oskett_growth_years is set again (first on line 2)"}}},
        WrongFile{"OutOfRange", "formation_learning_percent = 96\n", {{1, "formation_learning_percent: 96 is outside the allowed 5-95"}}},
        WrongFile{"MinusOne", "vardoc_receiver = -1\n", {{1, "vardoc_receiver: -1 is outside the allowed 0-254"}}},
        WrongFile{"RefusedByTheNumberRule",
                  "oskett_growth_age = 4.0\noskett_growth_years = 1 0\noskett_receiver = $\n",
                  {{1, "oskett_growth_age: '4.0' is not a number"},
                   {2, "oskett_growth_years: '1 0' is not a number"},
                   {3, "oskett_receiver: '$' is not a number"}}},
        WrongFile{"NotYesOrNo", "show_secluded_officers = 1\n", {{1, "show_secluded_officers takes yes or no, not '1'"}}},
        WrongFile{"NoEqualsSign", "ruler_may_be_strategist yes\n", {{1, "expected \"name = value\" or a # comment"}}},
        // Misrel's receiver must lie above the Vardoc receiver that the same
        // file sets, wherever in the file that line stands.
        WrongFile{"MisrelBelowTheNewVardocReceiver",
                  "misrel_receiver = 50\nvardoc_receiver = 60\n",
                  {{1, "misrel_receiver: 50 is outside the allowed 61-255"}}},
        // Every wrong line is reported, in the order of the file.
        WrongFile{"Several",
                  "misrel_hidden_power = 0\nx = 1\nmisrel_hidden_power = 5\n",
                  {{1, "misrel_hidden_power: 0 is outside the allowed 1-99"},
                   {2, "unknown name 'x'"},
                   {3, "misrel_hidden_power is set again (first on line 1)"}}}),
    [](const testing::TestParamInfo<WrongFile>& info) { return std::string(info.param.Name); });

TEST_F(SettingsFile, TakesTheNumberRulesFormsCaseBlanksAndCrLf) {
  const char* text =
      "  formation_learning_percent\t=\t$2A  \r\n"
      "vardoc_hidden_power=0x10\r\n"
      "misrel_hidden_power =  +007\n"
      "ruler_may_be_strategist = Yes\n"
      "   # an indented comment = with an equals sign\n";
  ASSERT_TRUE(ApplySettingsText(text).empty());
  EXPECT_EQ(Byte(xData::FormationChance), 42);
  EXPECT_EQ(Byte(xData::VardocWarPower), 16);
  EXPECT_EQ(Byte(xData::MisrelWarPower), 7);
  EXPECT_EQ(Byte(xData::RulerMayBeStrategist), 0);
}

TEST_F(SettingsFile, ASwitchAnsweredNoWritesItsDefaultBytes) {
  ASSERT_TRUE(ApplySettingsText("destroyed_ruler_surrenders = yes\n").empty());
  EXPECT_EQ(Byte(xData::RulerSurrendersByte1), 233);
  EXPECT_EQ(Byte(xData::RulerSurrendersByte2), 6);
  EXPECT_EQ(Byte(xData::RulerSurrendersByte3), 1);
  ASSERT_TRUE(ApplySettingsText("destroyed_ruler_surrenders = no\n").empty());
  EXPECT_EQ(Byte(xData::RulerSurrendersByte1), 255);
  EXPECT_EQ(Byte(xData::RulerSurrendersByte2), 118);
  EXPECT_EQ(Byte(xData::RulerSurrendersByte3), 6);
}

TEST(SettingsFileText, IsDecodedFromEachEncodingTheIniTakes) {
  const std::string plain = "vardoc_hidden_power = 20\n# \xE6\xAD\xA6\n";  // a UTF-8 comment
  EXPECT_EQ(Adjustor::DecodeSettingsText("\xEF\xBB\xBF" + plain), plain);
  std::string little = "\xFF\xFE";
  std::string big = "\xFE\xFF";
  for (const char c : std::string("vardoc_hidden_power = 20\n# ")) {
    little += c;
    little += '\0';
    big += '\0';
    big += c;
  }
  little += "\x66\x6B\n";  // U+6B66, then the line end
  little += '\0';
  big += "\x6B\x66";
  big += '\0';
  big += '\n';
  EXPECT_EQ(Adjustor::DecodeSettingsText(little), plain);
  EXPECT_EQ(Adjustor::DecodeSettingsText(big), plain);
  // Without a mark the bytes stay as they are: GBK comments pass unread.
  EXPECT_EQ(Adjustor::DecodeSettingsText("# \xCE\xE4\n"), "# \xCE\xE4\n");
}

}  // namespace
