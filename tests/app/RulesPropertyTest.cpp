// Properties of the settings files and the fingerprint over generated games:
// any byte at any of the 36 offsets. CTest runs them with a fixed seed
// (RC_PARAMS, set in CMakeLists.txt); run the binary directly for a new one.
// RapidCheck prints the seed it used, and on a failure the line that
// repeats it.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/Messages.h"
#include "cli/SettingsFile.h"
#include "settings/GameRules.h"
#include "settings/SettingsModel.h"
#include "xData.h"

namespace {

using Adjustor::RuleBytes;

// A game's 36 bytes: each one the release's or the correction's own byte
// most of the time (the states players meet), any byte otherwise.
rc::Gen<RuleBytes> GenGame() {
  return rc::gen::exec([] {
    RuleBytes bytes{};
    const xData::CorrectionState applied = Adjustor::AppliedCorrection();
    const bool corrected = *rc::gen::arbitrary<bool>();
    for (std::size_t index = 0; index < bytes.size(); ++index) {
      std::uint8_t usual = 0;
      if (index < static_cast<std::size_t>(xData::PatchPointCount)) {
        usual = xData::PatchPointTable[index].Value;
      } else {
        const std::size_t k = index - xData::PatchPointCount;
        usual = corrected ? applied[k] : k < 3 ? xData::CorrectionStateB[k] : static_cast<std::uint8_t>(applied[k] ^ 0x5A);
      }
      bytes[index] = *rc::gen::weightedOneOf<std::uint8_t>(
          {{3, rc::gen::just(usual)}, {1, rc::gen::arbitrary<std::uint8_t>()}});
    }
    return bytes;
  });
}

xData::ParameterTable TableOf(const RuleBytes& bytes) {
  xData::ParameterTable table = xData::DefaultTable;
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    xData::At(table, position).Value = bytes[static_cast<std::size_t>(position - 1)];
  }
  return table;
}

xData::CorrectionState CorrectionOf(const RuleBytes& bytes) {
  xData::CorrectionState state{};
  for (std::size_t k = 0; k < state.size(); ++k) state[k] = bytes[xData::PatchPointCount + k];
  return state;
}

std::string Export(const RuleBytes& game) {
  xData::CurrentTable = TableOf(game);
  std::vector<std::string> warnings;
  return Adjustor::ExportText(CorrectionOf(game), "\n", warnings);
}

// The 36 bytes a game holds after the text went into the game "into": the
// table as the reader leaves it and the correction as the file fixes it
// (the import's own rule: its bytes line, or "yes").
struct Imported {
  bool Accepted = false;
  RuleBytes Bytes{};
  Adjustor::SettingsRead Read;
};
Imported Import(const std::string& text, const RuleBytes& into) {
  xData::CurrentTable = TableOf(into);
  Imported imported;
  imported.Read = Adjustor::ApplySettingsText(text);
  imported.Accepted = imported.Read.Problems.empty();
  xData::CorrectionState correction = CorrectionOf(into);
  if (imported.Read.CorrectionBytes) {
    correction = *imported.Read.CorrectionBytes;
  } else if (imported.Read.Correction == true) {
    correction = Adjustor::AppliedCorrection();
  }
  imported.Bytes = Adjustor::RuleBytesOf(xData::CurrentTable, correction);
  return imported;
}

class RulesProperties : public testing::Test {
 protected:
  void SetUp() override {
    xData::InitDefaults();
    Adjustor::UseChineseMessages(false);
  }
};

// export(A) into B leaves B equal to A at all 36 bytes, and the file's lines
// give its header's fingerprint.
TEST_F(RulesProperties, AnExportMakesAnyGameTheExporters) {
  EXPECT_TRUE(rc::check([] {
    const RuleBytes a = *GenGame();
    const RuleBytes b = *GenGame();
    const std::string text = Export(a);
    const Imported imported = Import(text, b);
    RC_ASSERT(imported.Accepted);
    RC_ASSERT(imported.Bytes == a);
    RC_ASSERT(imported.Read.Given == a);
    RC_ASSERT(imported.Read.HeaderFingerprint == Adjustor::FingerprintOf(a));
  }));
}

// An export read back into its own game changes nothing.
TEST_F(RulesProperties, AnExportReadBackIntoItsGameChangesNothing) {
  EXPECT_TRUE(rc::check([] {
    const RuleBytes a = *GenGame();
    const Imported imported = Import(Export(a), a);
    RC_ASSERT(imported.Accepted);
    RC_ASSERT(imported.Bytes == a);
  }));
}

// Equal fingerprints exactly when the 36 bytes are equal: equal bytes give
// one fingerprint, and any change of one byte gives another.
TEST_F(RulesProperties, OneByteChangedChangesTheFingerprint) {
  EXPECT_TRUE(rc::check([] {
    const RuleBytes a = *GenGame();
    const RuleBytes same = a;
    RC_ASSERT(Adjustor::FingerprintOf(a) == Adjustor::FingerprintOf(same));
    // Every one of the 36 bytes in turn, by a generated amount.
    const auto delta = *rc::gen::inRange<int>(1, 256);
    for (std::size_t index = 0; index < a.size(); ++index) {
      RuleBytes b = a;
      b[index] = static_cast<std::uint8_t>(b[index] + delta);
      RC_ASSERT(Adjustor::FingerprintOf(a) != Adjustor::FingerprintOf(b));
      RC_ASSERT(Adjustor::ParseFingerprint(Adjustor::FingerprintText(Adjustor::FingerprintOf(b))) == Adjustor::FingerprintOf(b));
    }
  }));
}

// Any text the reader accepts (lines of any setting with any value, byte
// lines, the correction's lines, in any order) leaves a game whose export
// gives that same game again in any other.
TEST_F(RulesProperties, AnyAcceptedTextExportsBackToTheSameGame) {
  EXPECT_TRUE(rc::check([] {
    const RuleBytes start = *GenGame();
    std::vector<std::string> lines;
    for (const Adjustor::Setting& setting : Adjustor::AllSettings()) {
      if (!*rc::gen::arbitrary<bool>()) continue;
      if (Adjustor::IsSwitch(setting)) {
        lines.push_back(std::string(setting.Name) + " = " + (*rc::gen::arbitrary<bool>() ? "yes" : "no"));
      } else {
        const int value = *rc::gen::weightedOneOf<int>(
            {{4, rc::gen::inRange(setting.Low, setting.High + 1)}, {1, rc::gen::inRange(setting.Low - 2, setting.High + 300)}});
        lines.push_back(std::string(setting.Name) + " = " + std::to_string(value));
      }
    }
    for (int position = 1; position <= xData::PatchPointCount; ++position) {
      if (*rc::gen::inRange(0, 6) == 0) {
        lines.push_back("patch_byte_" + std::to_string(position) + " = " + std::to_string(*rc::gen::inRange(0, 256)));
      }
    }
    switch (*rc::gen::inRange(0, 4)) {
      case 0:
        lines.push_back("correction = yes");
        break;
      case 1: {
        std::string bytes;
        for (int k = 0; k < 13; ++k) bytes += " " + std::to_string(*rc::gen::inRange(0, 256));
        lines.push_back("correction_bytes =" + bytes);
        break;
      }
      default:
        break;
    }
    // In any order.
    const auto keys = *rc::gen::container<std::vector<int>>(lines.size(), rc::gen::arbitrary<int>());
    std::vector<std::size_t> order(lines.size());
    for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
    std::string text;
    for (const std::size_t index : order) text += lines[index] + "\n";
    const Imported first = Import(text, start);
    RC_PRE(first.Accepted);
    const RuleBytes other = *GenGame();
    const Imported again = Import(Export(first.Bytes), other);
    RC_ASSERT(again.Accepted);
    RC_ASSERT(again.Bytes == first.Bytes);
  }));
}

}  // namespace
