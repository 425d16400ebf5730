// Settings files: the menus' lines beside the settings, export and import through
// CurrentTable, every kind of wrong line, and the encodings a file may come in.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/CommandTable.h"
#include "SharedState.h"
#include "TempDir.h"
#include "cli/Messages.h"
#include "cli/SettingLabels.h"
#include "cli/SettingsFile.h"
#include "cli/SettingsText.h"
#include "PatchPointNames.h"
#include "TestText.h"
#include "xData.h"

namespace {

using Adjustor::AllSettings;
using Adjustor::ApplySettingsText;
using Adjustor::SettingsProblem;

// The correction's bytes: in force, and not in force (state B, none of the
// ten bytes corrected).
const xData::CorrectionState InForce = Adjustor::AppliedCorrection();
const xData::CorrectionState NotInForce = {150, 136, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class SettingsFile : public testing::Test {
 protected:
  void SetUp() override {
    xData::InitDefaults();
    Adjustor::UseChineseMessages(false);
  }

  static int Byte(int position) { return xData::At(xData::CurrentTable, position).Value; }
};

TEST_F(SettingsFile, EverySettingHasItsLineInAMenu) {
  // The export's comments and --show print these beside each value.
  for (const Adjustor::Setting& setting : AllSettings()) {
    EXPECT_FALSE(Adjustor::LabelOf(setting).empty()) << setting.Name;
    EXPECT_FALSE(Adjustor::TitleOf(setting).empty()) << setting.Name;
  }
  EXPECT_EQ(Adjustor::CorrectionTitle(), Adjustor::TitleOf(AllSettings().front()));
}

TEST_F(SettingsFile, ExportThenImportGivesBackTheSameTable) {
  // Values off every default, Misrel's receiver above Vardoc's.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"ruler_may_be_strategist", "yes"}, {"formation_learning_percent", "95"}, {"show_secluded_officers", "yes"},
      {"vardoc_receiver", "100"},         {"misrel_receiver", "200"},           {"oskett_growth_age", "1"},
      {"oskett_receiver", "782"},         {"special_kill_officer", "256"},      {"special_kill_all_before", "yes"}};
  std::string file;
  for (const auto& [name, value] : values) file += name + " = " + value + "\n";
  ASSERT_TRUE(ApplySettingsText(file).Problems.empty());
  const xData::ParameterTable edited = xData::CurrentTable;
  EXPECT_EQ(Byte(xData::OskettAgeNegated), 255);                 // the age kept twice
  EXPECT_EQ(Byte(xData::MisrelReceiverDistance), 100);                 // Misrel's receiver as a distance
  EXPECT_EQ(Byte(xData::OskettReceiverLow) + 256 * Byte(xData::OskettReceiverHigh), 782);

  std::vector<std::string> warnings;
  const std::string exported = Adjustor::ExportText(NotInForce, "\n", warnings);
  EXPECT_TRUE(warnings.empty());
  xData::InitDefaults();
  ASSERT_TRUE(ApplySettingsText(exported).Problems.empty()) << exported;
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    EXPECT_EQ(Byte(position), xData::At(edited, position).Value) << AdjustorTest::NameOf(position);
  }
}

TEST_F(SettingsFile, TheExportShowsEachMenuLineAndItsRangeAboveItsValue) {
  std::vector<std::string> warnings;
  const std::string text = Adjustor::ExportText(NotInForce, "\n", warnings);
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
  const std::vector<SettingsProblem> problems = ApplySettingsText(wrong.Text).Problems;
  ASSERT_EQ(problems.size(), wrong.Problems.size());
  for (std::size_t i = 0; i < problems.size(); ++i) {
    EXPECT_EQ(problems[i].Line, wrong.Problems[i].Line);
    EXPECT_EQ(problems[i].What, wrong.Problems[i].What);
  }
  xData::ParameterTable defaults = xData::CurrentTable;
  xData::InitDefaults();
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    EXPECT_EQ(xData::At(defaults, position).Value, Byte(position)) << AdjustorTest::NameOf(position);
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
                  {{1, "oskett_growth_age: '4.0' is not a number (allowed: 1-99)"},
                   {2, "oskett_growth_years: '1 0' is not a number (allowed: 1-10)"},
                   {3, "oskett_receiver: '$' is not a number (allowed: 0-782)"}}},
        WrongFile{"NotYesOrNo", "show_secluded_officers = 1\n", {{1, "show_secluded_officers takes yes or no, not '1'"}}},
        WrongFile{"NoEqualsSign", "ruler_may_be_strategist yes\n", {{1, "expected \"name = value\" or a # comment"}}},
        // Misrel's receiver must lie above the Vardoc receiver that the same
        // file sets, wherever in the file that line stands.
        WrongFile{"MisrelBelowTheNewVardocReceiver",
                  "misrel_receiver = 50\nvardoc_receiver = 60\n",
                  {{1, "misrel_receiver: 50 is outside the allowed 61-255"}}},
        // An unknown name gets the closest valid one, when one is close.
        WrongFile{"Misspelt", "formation_learning_precent = 20\nspecial_kill = 3\n",
                  {{1, "unknown name 'formation_learning_precent' (did you mean formation_learning_percent?)"},
                   {2, "unknown name 'special_kill' (did you mean special_kill_officer or special_kill_all_before?)"}}},
        WrongFile{"CorrectionNotYesOrNo", "correction = 1\n", {{1, "correction takes yes or no, not '1'"}}},
        // The bytes line decides the correction; a yes or no beside it that
        // says otherwise is refused.
        WrongFile{"CorrectionDisagreesWithItsBytes",
                  "correction = yes\ncorrection_bytes = 208 42 201 200 174 103 247 140 109 1 84 237 197\n",
                  {{1, "correction = yes, but correction_bytes (line 2) hold it not in force; change or delete one of them"}}},
        WrongFile{"CorrectionRepeated", "correction = yes\ncorrection = no\n", {{2, "correction is set again (first on line 1)"}}},
        // The file's own bytes never reach a message raw: escape sequences,
        // other control bytes and bytes of no character show as '?'.
        WrongFile{"ControlBytesInAName", "\x1b]2;X\a\x1b[31mred = 1\n", {{1, "unknown name '?]2;X??[31mred'"}}},
        WrongFile{"ControlBytesInAValue", "vardoc_hidden_power = \x9b" "31m\xe2\x80\xae" "1\n",
                  {{1, "vardoc_hidden_power: '?31m?1' is not a number (allowed: 1-99)"}}},
        // CR alone ends a line too: two lines, not one.
        WrongFile{"CrLineEnds", "vardoc_hidden_power = 20\rmisrel_hidden_power = 0\r", {{2, "misrel_hidden_power: 0 is outside the allowed 1-99"}}},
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
  ASSERT_TRUE(ApplySettingsText(text).Problems.empty());
  EXPECT_EQ(Byte(xData::FormationChance), 42);
  EXPECT_EQ(Byte(xData::VardocWarPower), 16);
  EXPECT_EQ(Byte(xData::MisrelWarPower), 7);
  EXPECT_EQ(Byte(xData::RulerMayBeStrategist), 0);
}

TEST_F(SettingsFile, TakesACommentAfterAValueAndEveryLineEnd) {
  const char* text =
      "formation_learning_percent = 42 # a note\r"
      "vardoc_hidden_power = 0x10\t# hex\r\n"
      "ruler_may_be_strategist = yes   #\n"
      "correction = no # undo it\n";
  const Adjustor::SettingsRead read = ApplySettingsText(text);
  ASSERT_TRUE(read.Problems.empty()) << read.Problems[0].What;
  EXPECT_EQ(Byte(xData::FormationChance), 42);
  EXPECT_EQ(Byte(xData::VardocWarPower), 16);
  EXPECT_EQ(Byte(xData::RulerMayBeStrategist), 0);
  EXPECT_EQ(read.Correction, false);
  EXPECT_EQ(ApplySettingsText("").Correction, std::nullopt);
}

// Values the menus cannot set, as another tool may leave them: the export
// keeps a value line where the menus could write its value (commented out
// where they could not) and carries every byte that line would not give as
// it is, with a warning each; the lines give back the same bytes, in the
// same game and from any other, and the header's fingerprint.
TEST_F(SettingsFile, ValuesTheMenusCannotSetTravelAsTheirBytes) {
  xData::At(xData::CurrentTable, xData::FormationChance).Value = 0;
  xData::At(xData::CurrentTable, xData::MisrelReceiverDistance).Value = 0;  // Misrel's receiver is Vardoc's
  xData::At(xData::CurrentTable, xData::OskettAgeNegated).Value = 1;       // not 256 - age
  xData::At(xData::CurrentTable, xData::SecludedShownByte2).Value = 7;     // neither yes nor no
  const xData::ParameterTable held = xData::CurrentTable;
  std::vector<std::string> warnings;
  const std::string text = Adjustor::ExportText(InForce, "\n", warnings);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "formation_learning_percent = 0 is a value the menus cannot set; exported as the game file holds it",
                          "show_secluded_officers holds bytes of neither yes nor no; exported as they are (patch_byte lines)",
                          "misrel_receiver = 2 is a value the menus cannot set; exported as the game file holds it",
                          "oskett_growth_age is kept in bytes of a form the menus do not write; exported as they are (patch_byte lines)"}));
  for (const char* carried : {"# formation_learning_percent = 0\npatch_byte_4 = 0\n",
                              "show_secluded_officers = no\npatch_byte_7 = 7\n",
                              "# misrel_receiver = 2\npatch_byte_15 = 0\n",
                              "oskett_growth_age = 60\npatch_byte_17 = 1\n", "correction = yes\n"}) {
    EXPECT_NE(text.find(carried), std::string::npos) << carried << " in\n" << text;
  }
  const std::string fingerprint = Adjustor::FingerprintText(Adjustor::FingerprintOf(Adjustor::RuleBytesOf(held, InForce)));
  EXPECT_NE(text.find("\n# fingerprint: " + fingerprint + "\n"), std::string::npos) << text;
  for (const bool fromDefaults : {false, true}) {
    if (fromDefaults) xData::InitDefaults();
    const Adjustor::SettingsRead read = ApplySettingsText(text);
    EXPECT_TRUE(read.Problems.empty());
    EXPECT_EQ(read.Correction, true);
    for (int position = 1; position <= xData::PatchPointCount; ++position) {
      EXPECT_EQ(Byte(position), xData::At(held, position).Value) << AdjustorTest::NameOf(position);
    }
    ASSERT_TRUE(read.Given.has_value());
    EXPECT_EQ(*read.Given, Adjustor::RuleBytesOf(held, InForce));
    EXPECT_EQ(read.HeaderFingerprint, Adjustor::FingerprintOf(*read.Given));
  }
}

TEST_F(SettingsFile, TheExportBeginsWithItsFixedLineAndCarriesTheCorrection) {
  for (const bool chinese : {false, true}) {
    Adjustor::UseChineseMessages(chinese);
    std::vector<std::string> warnings;
    const std::string text = Adjustor::ExportText(NotInForce, "\r\n", warnings);
    EXPECT_TRUE(text.starts_with("# Tervaskolmirand Adjustor settings\r\n"));
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    const std::string correction = TestText::Utf8FromGbk(std::string("# 主功能菜单 [9].修正(有援军/智力与政治对调)(未修正)  ") +
                                                         (chinese ? "允许：yes/no" : "allowed: yes/no")) +
                                   "\r\ncorrection = no\r\n";
    EXPECT_NE(text.find(correction), std::string::npos) << text;
    // Above the war-power menu's first line, as the correction's line ends the main menu.
    EXPECT_LT(text.find(correction), text.find("vardoc_hidden_power"));
  }
  Adjustor::UseChineseMessages(false);
}

TEST_F(SettingsFile, MessagesComeInChineseForAChinesePlayer) {
  Adjustor::UseChineseMessages(true);
  const std::vector<SettingsProblem> problems =
      ApplySettingsText("formation_learning_percent = 96\nvardoc_hiden_power = 1\n").Problems;
  Adjustor::UseChineseMessages(false);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].What, "formation_learning_percent：96 超出允许的范围 5-95");
  EXPECT_EQ(problems[1].What, "未知的名称“vardoc_hiden_power”（是否应为 vardoc_hidden_power？）");
}

TEST(SettingsFileText, NoTextIsRefused) {
  EXPECT_EQ(Adjustor::DecodeSettingsText(std::string("a = 1\0\n", 7)), std::nullopt);
  EXPECT_EQ(Adjustor::DecodeSettingsText(std::string("\xFF\xFE" "a\0\0\0", 6)), std::nullopt);  // a UTF-16 NUL
  EXPECT_EQ(Adjustor::DecodeSettingsText("\x80\x80\x80"), std::nullopt);  // neither UTF-8 nor GBK
  EXPECT_EQ(Adjustor::DecodeSettingsText("\xEF\xBB\xBF\xCE\xE4"), std::nullopt);  // marked UTF-8 that is not
  EXPECT_EQ(Adjustor::DecodeSettingsText(""), "");
}

// A file that is text but for some lines: those lines, in the encoding that
// leaves fewer wrong (UTF-8 on a tie, and always after its mark); a file wrong
// on every line, or binary, names none.
TEST(SettingsFileText, LinesOfNoTextAreNamedInTheLikelierEncoding) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Encoding;
    std::vector<int> Lines;
  };
  const std::vector<Case> cases = {
      {"TieGoesToUtf8", "a = 1\n# \xFF\n", "UTF-8", {2}},
      {"GbkCommentInUtf8", "# \xE4\xB8\xAD\n# \xE4\xB8\xAD\n# \xD6\xD0\n", "UTF-8", {3}},
      {"Utf8CommentInGbk", "# \xD6\xD0\n# \xD6\xD0\n# \xE4\xB8\xAD\n", "GBK", {3}},
      {"MarkedIsUtf8", "\xEF\xBB\xBF# \xD6\xD0\n# \xD6\xD0\na = 1\n", "UTF-8", {1, 2}},
      {"CrLfAndCrCountOnce", "a = 1\r\nb = 2\rc = 3\n\r# \xFF\n", "UTF-8", {5}},
      {"EveryLineWrong", "# \xFF\n# \xFF\n", "UTF-8", {}},
      {"Binary", std::string("a = 1\n\0# \xFF\n", 11), "UTF-8", {}},
  };
  for (const Case& each : cases) {
    const Adjustor::UndecodableText text = Adjustor::UndecodableLines(each.Bytes);
    EXPECT_EQ(text.Lines, each.Lines) << each.Name;
    if (!each.Lines.empty()) {
      EXPECT_EQ(std::string(text.Encoding), each.Encoding) << each.Name;
    }
  }
}

TEST_F(SettingsFile, ASwitchAnsweredNoWritesItsDefaultBytes) {
  ASSERT_TRUE(ApplySettingsText("destroyed_ruler_surrenders = yes\n").Problems.empty());
  EXPECT_EQ(Byte(xData::RulerSurrendersByte1), 233);
  EXPECT_EQ(Byte(xData::RulerSurrendersByte2), 6);
  EXPECT_EQ(Byte(xData::RulerSurrendersByte3), 1);
  ASSERT_TRUE(ApplySettingsText("destroyed_ruler_surrenders = no\n").Problems.empty());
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
  // Without a mark, bytes that are no UTF-8 are GBK.
  EXPECT_EQ(Adjustor::DecodeSettingsText("# \xCE\xE4\n"), plain.substr(plain.find('#')));
}

}  // namespace

namespace {

// Only a file that begins as every export does is taken for a dropped
// settings file; anything else stays the game directory or file it names.
TEST(DroppedSettingsFile, IsKnownByItsFirstLine) {
  TestSupport::TempDir dir;
  const std::pair<const char*, bool> cases[] = {
      {"# Tervaskolmirand Adjustor settings\nx = 1\n", true},
      {"\xEF\xBB\xBF# Tervaskolmirand Adjustor settings\r\n", true},
      {"# Tervaskolmirand Adjustor settings, or not\n", false},
      {"vardoc_hidden_power = 40\n", false},
  };
  for (const auto& [text, dropped] : cases) {
    const std::string path = dir / "rules.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    Adjustor::CommandLine line = Adjustor::ParseCommandLine({path});
    Adjustor::RecogniseDroppedSettingsFile(line);
    EXPECT_EQ(line.Command == Adjustor::CommandNamed("--import"), dropped) << text;
    EXPECT_EQ(line.Confirm, dropped) << text;
    EXPECT_EQ(line.GameArgument.has_value(), !dropped) << text;
  }
  Adjustor::CommandLine directory = Adjustor::ParseCommandLine({dir.Path()});
  Adjustor::RecogniseDroppedSettingsFile(directory);
  EXPECT_EQ(directory.Command, nullptr);
}

}  // namespace

namespace {

// The text-safety filter on its own: every character that could move the
// cursor, reverse the text's direction or break a line shows as '?', and
// everything else is kept as it is.
TEST(SafeText, ReplacesEveryControlAndDirectionMarkAndKeepsText) {
  struct Case {
    const char* Name;
    std::string In;
    std::string Out;
  };
  const Case cases[] = {
      {"plain ASCII", "name = 42", "name = 42"},
      {"Chinese", "\xE8\xA7\x84\xE5\x88\x99", "\xE8\xA7\x84\xE5\x88\x99"},
      {"a character of four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"NUL..US: escape", "a\x1b[31mb", "a?[31mb"},
      {"C0: bell, tab, CR", "\x07\t\r", "???"},
      {"DEL", "\x7F", "?"},
      {"C1: U+0080", "\xC2\x80", "?"},
      {"C1: CSI U+009B", "\xC2\x9B", "?"},
      {"C1: U+009F", "\xC2\x9F", "?"},
      {"just past C1: U+00A0", "\xC2\xA0", "\xC2\xA0"},
      {"left-to-right mark U+200E", "\xE2\x80\x8E", "?"},
      {"right-to-left mark U+200F", "\xE2\x80\x8F", "?"},
      {"just before the marks: U+200D", "\xE2\x80\x8D", "\xE2\x80\x8D"},
      {"embedding U+202A", "\xE2\x80\xAA", "?"},
      {"right-to-left override U+202E", "\xE2\x80\xAE", "?"},
      {"just past the overrides: U+202F", "\xE2\x80\xAF", "\xE2\x80\xAF"},
      {"isolate U+2066", "\xE2\x81\xA6", "?"},
      {"pop isolate U+2069", "\xE2\x81\xA9", "?"},
      {"just past the isolates: U+206A", "\xE2\x81\xAA", "\xE2\x81\xAA"},
      {"Arabic letter mark U+061C", "\xD8\x9C", "?"},
      {"line separator U+2028", "\xE2\x80\xA8", "?"},
      {"paragraph separator U+2029", "\xE2\x80\xA9", "?"},
      {"replacement character", "\xEF\xBF\xBD", "?"},
      {"a byte of no character", "a\xFF" "b", "a?b"},
      {"an overlong slash", "\xC0\xAF", "??"},
      {"a surrogate", "\xED\xA0\x80", "???"},
  };
  for (const Case& c : cases) EXPECT_EQ(Adjustor::SafeText(c.In), c.Out) << c.Name;
  // Cut at the limit, the cut marked.
  EXPECT_EQ(Adjustor::SafeText(std::string(100, 'a'), 80), std::string(80, 'a') + "...");
  EXPECT_EQ(Adjustor::SafeText(std::string(80, 'a'), 80), std::string(80, 'a'));
}

}  // namespace

namespace {

// An unknown name lists every valid name close to it; the byte lines as one
// family.
TEST(SettingsFileNames, EveryCloseNameIsSuggested) {
  xData::InitDefaults();
  Adjustor::UseChineseMessages(false);
  const std::vector<SettingsProblem> problems =
      ApplySettingsText("receiver = 1\npatch_byte_24 = 1\nvardoc_hiden_power = 1\ncorection = yes\n").Problems;
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0].What, "unknown name 'receiver' (did you mean vardoc_receiver, misrel_receiver or oskett_receiver?)");
  EXPECT_EQ(problems[1].What, "unknown name 'patch_byte_24' (did you mean patch_byte_1...patch_byte_23?)");
  EXPECT_EQ(problems[2].What, "unknown name 'vardoc_hiden_power' (did you mean vardoc_hidden_power?)");
  EXPECT_EQ(problems[3].What, "unknown name 'corection' (did you mean correction?)");
}

}  // namespace
