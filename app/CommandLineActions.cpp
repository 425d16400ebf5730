// Show, export, import and restore. The game file is found, checked and
// loaded as at start-up; changes go through SaveTable (and, for the
// correction's bytes, WriteCorrectionState), which hold the same care as a
// save from the menu: the re-check, the backup, the held signals, the times.
// Nothing here claims the single-instance lock or the terminal, so --show can
// run beside an open adjustor.
#include "CommandLineActions.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ChangeNotes.h"
#include "SharedState.h"
#include "SaveRule.h"
#include "Startup.h"
#include "GameLocator.h"
#include "MenuCommands.h"
#include "MenuValues.h"
#include "PlainText.h"
#include "Process.h"
#include "SettingsFile.h"
#include "SettingsTable.h"
#include "xData.h"
#include "xUnit.h"

namespace Adjustor {

namespace {

// A settings file is a few kilobytes; anything this large is something else.
constexpr std::size_t MaxSettingsFileBytes = 1 << 20;

void Complain(const std::string& text) { ReportError(std::string(ProgramName) + ": " + text); }

bool WriteAll(std::FILE* stream, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() && std::fflush(stream) == 0;
}

// Finds, checks and loads the game file as the start-up does; on a failure
// says why in one line.
bool LoadGameFile(const std::optional<std::string>& gameArgument) {
  const GameFileChoice game = ChooseGameFile(gameArgument);
  GamePath = game.Path;
  if (!game.Checked && !xData::CheckGameFile(GamePath)) {
    if (xUnit::FileExists(GamePath)) {
      Complain("'" + GamePath + "' is not the known release of Main.exe");
    } else {
      Complain(gameArgument ? "no game file (Main.exe) at '" + *gameArgument + "'" : "no game file (Main.exe) found");
    }
    return false;
  }
  xData::InitDefaults();
  if (!xData::LoadTable(GamePath, xData::CurrentTable)) {
    Complain("cannot read the settings from '" + GamePath + "'");
    return false;
  }
  return true;
}

// Every setting's value in CurrentTable as a settings file writes it.
std::vector<std::string> SettingValues() {
  std::vector<std::string> values;
  for (const Setting& setting : AllSettings()) values.push_back(ValueText(setting));
  return values;
}

int PatchBytesDiffering(const xData::ParameterTable& a, const xData::ParameterTable& b) {
  int count = 0;
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    count += xData::At(a, position).Value != xData::At(b, position).Value;
  }
  return count;
}

// "name: old -> new" for every setting whose value CurrentTable changes;
// bytes that change without changing a value (a switch that held bytes of
// neither state) are counted on a line of their own.
std::string ChangeLines(const std::vector<std::string>& before, const xData::ParameterTable& tableBefore) {
  std::string lines;
  const std::vector<std::string> after = SettingValues();
  for (std::size_t index = 0; index < after.size(); ++index) {
    if (before[index] == after[index]) continue;
    lines += std::string(AllSettings()[index].Name) + ": " + before[index] + " -> " + after[index] + "\n";
  }
  if (lines.empty()) {
    const int bytes = PatchBytesDiffering(tableBefore, xData::CurrentTable);
    if (bytes > 0) lines = "settings: " + std::to_string(bytes) + " bytes put in their usual form\n";
  }
  return lines;
}

// Which receivers of hidden war power collide, by their names in a settings
// file; empty when they do not.
std::string Collision() {
  if (!ReceiversCollide(xData::CurrentTable)) return {};
  const int vardoc = ValueAt(xData::VardocReceiver);
  const int misrel = vardoc + ValueAt(xData::MisrelReceiverDistance);
  const int oskett = WordAt(xData::OskettReceiverLow);
  if (misrel > 255) {
    return "misrel_receiver would be officer " + std::to_string(misrel) +
           " (vardoc_receiver plus the distance the game file keeps), above 255: set misrel_receiver too";
  }
  const bool withVardoc = oskett == vardoc;
  return std::string("oskett_receiver and ") + (withVardoc ? "vardoc_receiver" : "misrel_receiver") +
         " are both officer " + std::to_string(oskett);
}

std::optional<std::string> ReadSettingsFile(const std::string& path) {
  std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (in == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  std::size_t got = 0;
  while (bytes.size() <= MaxSettingsFileBytes && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    bytes.append(buffer, got);
  }
  const bool failed = std::ferror(in) != 0 || bytes.size() > MaxSettingsFileBytes;
  if (in != stdin) std::fclose(in);
  if (failed) return std::nullopt;
  return bytes;
}

}  // namespace

int ShowSettings(const CommandLine& line) {
  if (!LoadGameFile(line.GameArgument)) return ExitFailure;
  std::array<std::uint8_t, 3> toggle{};
  if (!xData::KnownCorrectionToggle(toggle)) {
    Complain("cannot read the correction's bytes from '" + GamePath + "'");
    return ExitFailure;
  }
  // Each menu's title, then its lines with a value; the correction closes
  // the main menu's part, as its line comes last there.
  std::string text;
  bool titled[2] = {false, false};
  for (const Setting& setting : AllSettings()) {
    if (titled[setting.WarPower]) {
      text += std::string(LabelOf(setting)) + ShownValue(setting) + "\n";
      continue;
    }
    if (setting.WarPower) text += std::string(CorrectionLabel()) + CorrectionValue(toggle) + "\n";
    text += TitleOf(setting) + "\n" + std::string(LabelOf(setting)) + ShownValue(setting) + "\n";
    titled[setting.WarPower] = true;
  }
  if (!PrintText(text)) {
    Complain("cannot write to standard output");
    return ExitUncaught;
  }
  return ExitOrderly;
}

int ExportSettings(const CommandLine& line) {
  if (!LoadGameFile(line.GameArgument)) return ExitFailure;
  const std::string text = ExportText();
  if (line.SettingsFile == "-") {
    if (WriteText(StandardStream::Output, text, TextForm::Utf8)) return ExitOrderly;
    Complain("cannot write to standard output");
    return ExitUncaught;
  }
  std::FILE* out = std::fopen(line.SettingsFile.c_str(), "wb");
  bool written = out != nullptr && WriteAll(out, text);
  if (out != nullptr) written = std::fclose(out) == 0 && written;
  if (!written) {
    Complain("cannot write the settings to '" + line.SettingsFile + "'");
    return ExitFailure;
  }
  return ExitOrderly;
}

namespace {

// Prints the changes and writes CurrentTable (and, when given, the
// correction's bytes) unless it is a dry run. success is what a write that
// went well prints.
int WriteChanges(const CommandLine& line, const std::string& changes, bool tableChanged,
                 const xData::CorrectionState* correction, std::string_view success) {
  PrintText(changes);
  const bool noBackupSaid = SayNoBackupAhead(GamePath);
  if (line.DryRun) {
    PrintText("试运行：以上修改没有写入文件。\n");
    return ExitOrderly;
  }
  // The table and the correction's bytes go in one change.
  const bool saved = correction == nullptr ? (!tableChanged || xData::SaveTable(GamePath, xData::CurrentTable))
                                           : xData::WriteTableAndCorrection(GamePath, xData::CurrentTable, *correction);
  SayWhatTheChangeTells(noBackupSaid);
  if (!saved) {
    Complain("cannot write to '" + GamePath + "' (read-only, replaced or changed since it was read?)");
    PrintText("保存到文件失败。\n");
    return ExitFailure;
  }
  PrintText(success);
  return ExitOrderly;
}

constexpr std::string_view NothingToChange = "没有需要修改的内容，文件没有改动。\n";

}  // namespace

int ImportSettings(const CommandLine& line) {
  const std::string& file = line.SettingsFile;
  const std::optional<std::string> bytes = ReadSettingsFile(file);
  if (!bytes) {
    Complain("cannot read the settings file '" + file + "'");
    return ExitFailure;
  }
  if (!LoadGameFile(line.GameArgument)) return ExitFailure;
  const std::vector<std::string> before = SettingValues();
  const xData::ParameterTable tableBefore = xData::CurrentTable;
  const std::vector<SettingsProblem> problems = ApplySettingsText(DecodeSettingsText(*bytes));
  if (!problems.empty()) {
    for (const SettingsProblem& problem : problems) {
      ReportError(file + ":" + std::to_string(problem.Line) + ": " + problem.What);
    }
    Complain("nothing was written");
    return ExitFailure;
  }
  if (PatchBytesDiffering(tableBefore, xData::CurrentTable) == 0) {
    PrintText(NothingToChange);
    return ExitOrderly;
  }
  if (const std::string collision = Collision(); !collision.empty()) {
    Complain(file + ": the receivers of hidden war power collide: " + collision + "; nothing was written");
    return ExitFailure;
  }
  return WriteChanges(line, ChangeLines(before, tableBefore), true, nullptr, "保存到文件成功。\n");
}

int RestoreFromBackup(const CommandLine& line) {
  // The backup is read between two loads of the game file: the first says
  // whether there is a game file at all, the last leaves the times and the
  // bytes this run knows of the game file, not of its backup.
  if (!LoadGameFile(line.GameArgument)) return ExitFailure;
  const std::string backup = GamePath + ".bak";
  xData::ParameterTable saved = xData::DefaultTable;
  xData::CorrectionState savedCorrection{};
  if (!xData::CheckGameFile(backup) || !xData::LoadTable(backup, saved) ||
      !xData::ReadCorrectionState(backup, savedCorrection)) {
    Complain("no usable backup: '" + backup + "' is missing, unreadable or not the known release of Main.exe");
    return ExitFailure;
  }
  if (!LoadGameFile(line.GameArgument)) return ExitFailure;
  xData::CorrectionState correction{};
  if (!xData::ReadCorrectionState(GamePath, correction)) {
    Complain("cannot read the correction's bytes from '" + GamePath + "'");
    return ExitFailure;
  }

  const std::vector<std::string> before = SettingValues();
  const xData::ParameterTable tableBefore = xData::CurrentTable;
  xData::CurrentTable = saved;
  const bool tableChanged = PatchBytesDiffering(tableBefore, xData::CurrentTable) > 0;
  const bool correctionChanged = correction != savedCorrection;
  if (!tableChanged && !correctionChanged) {
    PrintText(NothingToChange);
    return ExitOrderly;
  }
  std::string changes = ChangeLines(before, tableBefore);
  if (correctionChanged) {
    const auto state = [](const xData::CorrectionState& bytes) {
      return bytes[0] == xData::CorrectionStateA[0] ? std::string("in force") : std::string("not in force");
    };
    const std::string was = state(correction);
    const std::string becomes = state(savedCorrection);
    int bytes = 0;
    for (std::size_t index = 0; index < correction.size(); ++index) bytes += correction[index] != savedCorrection[index];
    changes += "correction: " + was + " -> " + becomes + " (" + std::to_string(bytes) + " bytes)\n";
  }
  return WriteChanges(line, changes, tableChanged, correctionChanged ? &savedCorrection : nullptr,
                      "已从备份恢复。\n");
}

}  // namespace Adjustor
