// Show, export, import and restore. The game file is found, checked and
// loaded as at start-up; changes go through SaveTable or, with the
// correction's bytes, WriteTableAndCorrection (one change for both), which
// hold the same care as a save from the menu: the re-check, the backup, the
// held signals, the times. Nothing here claims the single-instance lock or the terminal, so
// --show can run beside an open adjustor. Every command names the game file
// it read or wrote; a settings file's own text reaches the terminal only
// made safe (SafeText).
#include "cli/CommandLineActions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "menus/ChangeNotes.h"
#include "locate/GameLocator.h"
#include "cli/ExportTarget.h"
#include "cli/Messages.h"
#include "platform/PlainText.h"
#include "platform/Process.h"
#include "Program.h"
#include "settings/GameRules.h"
#include "settings/SaveRule.h"
#include "cli/SettingsFile.h"
#include "cli/SettingsFileIo.h"
#include "cli/SettingLabels.h"
#include "locate/FailureNote.h"
#include "cli/SettingsText.h"
#include "settings/SettingsModel.h"
#include "SharedState.h"
#include "xData.h"
#include "xUnit.h"

namespace Adjustor {

namespace {

// At most this many lines of problems are printed; the rest are counted.
constexpr std::size_t MaxProblemLines = 20;

// This run wrote to the game file: a report lost afterwards must not read as
// a failed change.
bool gameFileChanged = false;

// The last WriteChanges wrote its change (not a dry run, not declined).
bool changeWritten = false;

void Complain(const std::string& gbk) { PrintError(std::string(ProgramName) + ": " + gbk + "\n"); }

// A name given on the command line or found on the disk (the system's
// bytes), as GBK made safe to show.
std::string Shown(const std::string& native) { return Utf8ToGbk(SafeText(GbkToUtf8(NativeToGbk(native)), 400)); }

// Finds, checks and loads the game file as the start-up does; on a failure
// says why in one line.
bool LoadGameFile(const std::optional<std::string>& gameArgument) {
  const GameFileChoice game = ChooseGameFile(gameArgument);
  GamePath = game.Path;
  // Whatever this run prints must not land in the game or its backup
  // (">> Main.exe"): refused before a byte is written anywhere.
  for (const std::string& file : {GamePath, GamePath + ".bak"}) {
    if (StandardOutputIs(file)) {
      Complain(Say(Message::OutputIsGameFile, {Shown(FullPath(file))}));
      return false;
    }
  }
  if (!game.Checked && !xData::CheckGameFile(GamePath)) {
    const PathKind kind = KindOf(GamePath);
    std::string bytes;
    if (kind == PathKind::Missing) {
      // Without an argument the search found nothing: where it looked.
      if (gameArgument) {
        Complain(Say(Message::NoGameFileAt, {Shown(*gameArgument)}));
      } else {
        PrintError(NotFoundNote(game.Looked) + "\n");
      }
    } else if (kind != PathKind::File || ReadSettingsBytes(GamePath, 0, bytes) == ReadOutcome::NoPermission) {
      Complain(Say(Message::GameUnreadable, {Shown(GamePath)}));
    } else {
      Complain(Say(Message::GameNotKnownRelease, {Shown(GamePath)}));
    }
    return false;
  }
  xData::InitDefaults();
  if (!xData::LoadTable(GamePath, xData::CurrentTable)) {
    Complain(Say(Message::GameUnreadable, {Shown(GamePath)}));
    return false;
  }
  return true;
}

std::string GameFileLine() { return Say(Message::GameFileIs, {Shown(FullPath(GamePath))}) + "\n"; }

// Every setting's value in CurrentTable as a settings file writes it.
std::vector<std::string> SettingValues() {
  std::vector<std::string> values;
  for (const Setting& setting : AllSettings()) values.push_back(FileValueText(setting, xData::CurrentTable));
  return values;
}

int PatchBytesDiffering(const xData::ParameterTable& a, const xData::ParameterTable& b) {
  int count = 0;
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    count += xData::At(a, position).Value != xData::At(b, position).Value;
  }
  return count;
}

// The patch bytes of one setting that differ.
int SettingBytesDiffering(const Setting& setting, const xData::ParameterTable& a, const xData::ParameterTable& b) {
  const KeptPoints kept = PatchPointsOf(setting);
  int count = 0;
  for (std::size_t index = 0; index < kept.Count; ++index) {
    count += xData::At(a, kept.Positions[index]).Value != xData::At(b, kept.Positions[index]).Value;
  }
  return count;
}

// "name: old -> new" for every setting whose value CurrentTable changes;
// a setting whose bytes change without changing its value (bytes put in the
// form the menus write, or as a file's byte lines carry them) says how many
// bytes change.
std::string ChangeLines(const std::vector<std::string>& before, const xData::ParameterTable& tableBefore) {
  std::string lines;
  const std::vector<std::string> after = SettingValues();
  for (std::size_t index = 0; index < after.size(); ++index) {
    const Setting& setting = AllSettings()[index];
    if (before[index] != after[index]) {
      lines += Say(Message::ValueChange, {setting.Name, before[index], after[index]}) + "\n";
      continue;
    }
    const int bytes = SettingBytesDiffering(setting, tableBefore, xData::CurrentTable);
    if (bytes == 0) continue;
    // Into the menus' form, or as a file's byte lines carry them.
    const bool usual = IsUsualForm(setting, xData::CurrentTable);
    if (bytes == 1) lines += Say(usual ? Message::UsualFormOne : Message::AsCarriedOne, {setting.Name}) + "\n";
    if (bytes > 1) lines += Say(usual ? Message::UsualForm : Message::AsCarried, {setting.Name, std::to_string(bytes)}) + "\n";
  }
  return lines;
}

// Why the receivers of hidden war power collide, by their names in a
// settings file; empty when they do not.
// misrelSet: the file sets misrel_receiver itself, so setting it is no advice.
std::string Collision(bool misrelSet = false) {
  const xData::ParameterTable& table = xData::CurrentTable;
  switch (ReceiversClash(table)) {
    case ReceiverClash::None:
      return {};
    case ReceiverClash::MisrelBeyond255:
      return Say(misrelSet ? Message::MisrelBeyond255Set : Message::MisrelBeyond255, {std::to_string(MisrelReceiver(table))});
    case ReceiverClash::OskettOnVardoc:
      return Say(Message::Collide, {"oskett_receiver", "vardoc_receiver", std::to_string(OfficerAt(table, xData::OskettReceiverLow))});
    case ReceiverClash::OskettOnMisrel:
      return Say(Message::Collide, {"oskett_receiver", "misrel_receiver", std::to_string(OfficerAt(table, xData::OskettReceiverLow))});
  }
  return {};
}

// The settings file's bytes, or nothing after saying why they cannot be read.
// A message about the settings file: standard input is named, not quoted
// like a file's name.
std::string AboutFile(const std::string& said, const std::string& path, const std::string& shownName) {
  if (path != "-") return said;
  std::string text = said;
  for (const std::string& quoted : {"'" + shownName + "'", "“" + shownName + "”"}) {
    if (const std::size_t at = text.find(quoted); at != std::string::npos) text.replace(at, quoted.size(), shownName);
  }
  return text;
}

std::optional<std::string> ReadSettingsFile(const std::string& path, const std::string& shownName) {
  std::string bytes;
  const auto Complain = [&](const std::string& said) { Adjustor::Complain(AboutFile(said, path, shownName)); };
  switch (ReadSettingsBytes(path, MaxSettingsFileBytes, bytes)) {
    case ReadOutcome::Read:
      return bytes;
    case ReadOutcome::Missing:
      Complain(Say(Message::SettingsMissing, {shownName}));
      break;
    case ReadOutcome::Directory:
      Complain(Say(Message::SettingsIsDirectory, {shownName}));
      break;
    case ReadOutcome::NoPermission:
      Complain(Say(Message::SettingsNoPermission, {shownName}));
      break;
    case ReadOutcome::TooLarge:
      Complain(Say(Message::SettingsTooLarge, {shownName, std::to_string(MaxSettingsFileBytes)}));
      break;
    case ReadOutcome::NotAFile:
      Complain(Say(Message::SettingsNotAFile, {shownName}));
      break;
    case ReadOutcome::Failed:
      Complain(Say(Message::SettingsUnreadable, {shownName}));
      break;
  }
  return std::nullopt;
}

bool KnownToggle(std::array<std::uint8_t, 3>& toggle) {
  if (xData::KnownCorrectionToggle(toggle)) return true;
  Complain(Say(Message::CannotReadCorrection, {Shown(GamePath)}));
  return false;
}

// The backup beside the game file, when it is the known release: its patch
// bytes and its correction's bytes. The game file stays the one checked and
// loaded: reading the backup forgets nothing of it.
struct Backup {
  xData::ParameterTable Table;
  xData::CorrectionState Correction;
};
std::optional<Backup> ReadBackup() {
  Backup backup{xData::DefaultTable, {}};
  if (!xData::ReadGameCopy(GamePath + ".bak", backup.Table, backup.Correction)) return std::nullopt;
  return backup;
}

// The correction's standing in words: in force, not in force, or partly
// applied with how many of its bytes.
std::string CorrectionWord(const xData::CorrectionState& bytes) {
  const CorrectionReading reading = ReadCorrection(bytes);
  switch (reading.Standing) {
    case CorrectionStanding::InForce:
      return Say(Message::InForce);
    case CorrectionStanding::NotInForce:
      return Say(Message::NotInForce);
    case CorrectionStanding::Partly:
      break;
  }
  return Say(Message::PartlyApplied, {std::to_string(reading.AppliedBytes)});
}

int BytesDiffering(const xData::CorrectionState& a, const xData::CorrectionState& b) {
  int bytes = 0;
  for (std::size_t index = 0; index < a.size(); ++index) bytes += a[index] != b[index];
  return bytes;
}

// "correction: old -> new (N bytes)".
std::string CorrectionChangeLine(const xData::CorrectionState& from, const xData::CorrectionState& to) {
  const int bytes = BytesDiffering(from, to);
  return Say(bytes == 1 ? Message::CorrectionChangeOne : Message::CorrectionChange,
             {CorrectionWord(from), CorrectionWord(to), std::to_string(bytes)}) +
         "\n";
}

// All 13 of the game's correction bytes, or nothing after saying why.
std::optional<xData::CorrectionState> GameCorrection() {
  xData::CorrectionState state{};
  if (xData::ReadCorrectionState(GamePath, state)) return state;
  Complain(Say(Message::CannotReadCorrection, {Shown(GamePath)}));
  return std::nullopt;
}

// A change of the game file while the same user's menus are open would be
// lost to the menus' next save, or make it fail: refused.
bool MenusRefuse(const CommandLine& line) {
  if (line.DryRun || !MenusAreOpen()) return false;
  Complain(Say(Message::MenusOpen));
  return true;
}

// What a run changes in the game file: the patch bytes of CurrentTable and,
// when set, the correction's bytes.
struct Change {
  bool Table = false;
  std::optional<xData::CorrectionState> Correction;  // the bytes to write
};

// What a change would meet, found without writing (and without opening the
// file for writing): nothing when it would begin to write, or the reason it
// would fail before its first write, in the order the change itself meets
// them. noRoomForBackup tells that no backup could be made.
std::optional<Message> WouldFailBeforeWriting(bool& noRoomForBackup, std::string& limit) {
  noRoomForBackup = false;
  switch (xData::CheckWritable(GamePath)) {
    case xData::WriteCheck::Writable:
      break;
    case xData::WriteCheck::CannotOpen:
      return Message::ReasonReadOnly;
    case xData::WriteCheck::LockedElsewhere:
      return Message::ReasonLocked;
    case xData::WriteCheck::NoRoomForBackup:
      noRoomForBackup = true;
      break;
  }
  // A file-size limit below the bytes to write fails the change before its
  // first write.
  limit = xData::SizeLimitProblem();
  if (!limit.empty()) return Message::ReasonCannotWrite;
  return std::nullopt;
}

// Prints the game file and the changes and writes them unless it is a dry
// run. success is what a write that went well prints. "No backup" is said
// only of a change that writes: ahead of a dry run or a question only once
// the change is seen to get as far as writing; otherwise after the change,
// when it began to write.
int WriteChanges(const CommandLine& line, const std::string& changes, const Change& change, Message success) {
  changeWritten = false;
  const std::string where = Shown(FullPath(GamePath));
  PrintText(GameFileLine() + changes);
  bool noBackupSaid = false;
  if (line.DryRun || line.Confirm) {
    bool noRoomForBackup = false;
    std::string limit;
    const std::optional<Message> failure = WouldFailBeforeWriting(noRoomForBackup, limit);
    if (failure && line.DryRun) {
      if (!limit.empty()) Complain(limit);
      Complain(Say(Message::WriteFailed, {where, Say(*failure)}));
      return ExitFailure;
    }
    if (!failure) {
      noBackupSaid = SayNoBackupAhead(GamePath);
      if (noRoomForBackup && !noBackupSaid && line.DryRun) Complain(Say(Message::NoRoomForBackup, {where}));
    }
  }
  if (line.DryRun) {
    PrintText(Say(Message::DryRun, {where}) + "\n");
    return ExitOrderly;
  }
  if (line.Confirm) {
    PrintText(Say(Message::ConfirmWrite, {where}));
    // The changes or the question did not arrive: an answer to what the
    // player could not read writes nothing (the loss is told at the end).
    if (StandardOutputLoss() != OutputLoss::None) return ExitOrderly;
    if (!ReadYesNo()) {
      PrintText(Say(Message::NotConfirmed, {where}) + "\n");
      return ExitOrderly;
    }
  }
  // The table and the correction's bytes go in one change.
  const bool saved = change.Correction
                         ? xData::WriteTableAndCorrection(GamePath, xData::CurrentTable, *change.Correction)
                         : !change.Table || xData::SaveTable(GamePath, xData::CurrentTable);
  gameFileChanged = gameFileChanged || saved;
  SayWhatTheChangeTells(noBackupSaid);
  if (!saved) {
    // Worded as the dry run words it where the file cannot be opened for
    // writing.
    Message why = Message::ReasonCannotWrite;
    if (xData::LastWriteOutcome() == xData::WriteOutcome::ChangedElsewhere) {
      why = Message::ReasonChanged;
    } else if (xData::CheckWritable(GamePath) == xData::WriteCheck::CannotOpen) {
      why = Message::ReasonReadOnly;
    }
    Complain(Say(Message::WriteFailed, {where, Say(why)}));
    PrintText(Say(Message::SaveFailed) + "\n");
    return ExitFailure;
  }
  changeWritten = true;
  PrintText(Say(success, {where}) + "\n");
  return ExitOrderly;
}

// The game's 36 bytes against the exporter's, after an import (or, in a dry
// run, as it would leave them): the same, or what still differs.
int CompareWithExporter(const RuleBytes& game, const RuleBytes& exporter, bool dryRun) {
  const std::string here = FingerprintText(FingerprintOf(game));
  if (game == exporter) {
    PrintText(Say(dryRun ? Message::WouldBeSame : Message::SameAsExporter, {here}) + "\n");
    return ExitOrderly;
  }
  std::string text = Say(dryRun ? Message::WouldStillDiffer : Message::StillDiffer,
                         {here, FingerprintText(FingerprintOf(exporter))}) +
                     "\n";
  for (std::size_t index = 0; index < game.size(); ++index) {
    if (game[index] == exporter[index]) continue;
    std::string owner = " (" + std::string(CorrectionName) + ")";
    if (index < static_cast<std::size_t>(xData::PatchPointCount)) {
      for (const Setting& setting : AllSettings()) {
        const KeptPoints kept = PatchPointsOf(setting);
        for (std::size_t k = 0; k < kept.Count; ++k) {
          if (kept.Positions[k] == static_cast<int>(index) + 1) owner = " (" + std::string(setting.Name) + ")";
        }
      }
    }
    text += Say(Message::DiffersAt, {RuleByteName(index), owner, std::to_string(game[index]), std::to_string(exporter[index])}) + "\n";
  }
  PrintText(text);
  return ExitStillDiffer;
}

}  // namespace

int ShowSettings(const CommandLine& line) {
  if (!LoadGameFile(line.GameArgument)) return ExitFailure;
  std::array<std::uint8_t, 3> toggle{};
  if (!KnownToggle(toggle)) return ExitFailure;
  const std::optional<xData::CorrectionState> correction = GameCorrection();
  if (!correction) return ExitFailure;
  const CorrectionReading reading = ReadCorrection(*correction);
  // Each menu's title, then its lines with a value; the correction closes
  // its own menu's part, as its line comes last there.
  std::string text;
  std::string title;
  const std::string correctionTitle = CorrectionTitle();
  const auto closePart = [&] {
    if (title != correctionTitle) return;
    // The menus' own words, and what they do not tell: a correction partly
    // applied.
    text += std::string(CorrectionLabel()) + CorrectionValue(toggle);
    if (reading.Standing == CorrectionStanding::Partly) {
      text += ' ';  // piece by piece, which the release builds' compiler reads right
      text += CorrectionWord(*correction);
    }
    text += "\n";
  };
  for (const Setting& setting : AllSettings()) {
    if (TitleOf(setting) != title) {
      closePart();
      title = TitleOf(setting);
      text += title + "\n";
    }
    text += std::string(LabelOf(setting)) + ShownValueOf(setting, xData::CurrentTable).Text + "\n";
  }
  closePart();
  text += Say(Message::RuleFingerprint, {FingerprintText(FingerprintOf(RuleBytesOf(xData::CurrentTable, *correction)))}) + "\n";
  PrintText(GameFileLine() + text);  // a failed write is told at the end (CheckStandardOutput)
  return ExitOrderly;
}

namespace {

// Why file may not be the export's target, or nothing when it may: the game
// file, its backup and the backup's temporary copy, whether they exist or
// not, and any existing file other than a settings file this program wrote.
// A link that leads to no file is refused after those, which apply to the
// name it leads to. shown names the target as the user did (a link, say).
std::optional<std::string> ExportRefusal(const ExportTarget& target, const std::string& shown) {
  const std::string& file = target.Path;
  // Any name the search for the game would take in its folder, in any
  // letter case, whether a file is there or not.
  if (SameFile(file, GamePath) || NamesEntryBeside(file, GamePath, "Main.exe")) {
    return Say(Message::ExportIsGameFile, {shown});
  }
  const std::string gameName = GamePath.substr(GamePath.find_last_of(xUnit::PathDelimiter) + 1);
  for (const std::string& backup : {GamePath + ".bak", GamePath + ".bak.tmp"}) {
    if (SameFile(file, backup) || NamesEntryBeside(file, GamePath, backup.substr(GamePath.size() - gameName.size()))) {
      return Say(Message::ExportIsBackup, {shown});
    }
  }
  if (target.Dangling) return Say(Message::ExportLinkLeadsNowhere, {shown, Shown(file)});
  switch (KindOf(file)) {
    case PathKind::Missing:
      return std::nullopt;
    case PathKind::Directory:
    case PathKind::Other:
      return Say(Message::ExportNotAFile, {shown});
    case PathKind::File:
      break;
  }
  if (!UserMayReplace(file)) return Say(Message::ExportProtected, {shown});
  std::string bytes;
  const ReadOutcome read = ReadSettingsBytes(file, MaxSettingsFileBytes, bytes);
  if (read == ReadOutcome::Read && IsOwnSettingsFile(bytes)) return std::nullopt;
  if (read == ReadOutcome::NoPermission || read == ReadOutcome::Failed) return Say(Message::ExportFailed, {shown});
  return Say(Message::ExportNotOwnFile, {shown});
}

}  // namespace

int ExportSettings(const CommandLine& line) {
  if (!LoadGameFile(line.GameArgument)) return ExitFailure;
  std::array<std::uint8_t, 3> toggle{};
  if (!KnownToggle(toggle)) return ExitFailure;
  const bool toStandardOutput = line.SettingsFile == "-";
  // Through a symbolic link: into the file it leads to, the link kept.
  const ExportTarget target = ExportTargetOf(line.SettingsFile);
  if (!toStandardOutput) {
    if (const std::optional<std::string> refusal = ExportRefusal(target, Shown(line.SettingsFile))) {
      Complain(*refusal);
      return ExitFailure;
    }
  }
  std::vector<std::string> warnings;
  // Standard output gets the bytes a file gets (mark and line ends
  // included), so that "--export - > FILE" gives what "--export FILE" does;
  // the game file read is named on standard error, beside them.
  const std::optional<xData::CorrectionState> correction = GameCorrection();
  if (!correction) return ExitFailure;
  const std::string text = ExportText(*correction, ExportLineEnd, warnings);
  for (const std::string& warning : warnings) Complain(warning);
  if (toStandardOutput) {
    PrintError(GameFileLine());
    WriteText(StandardStream::Output, std::string(ExportMark) + text, TextForm::Utf8);  // a failure is told at the end
    return ExitOrderly;
  }
  if (!ReplaceFileWhole(target.Path, std::string(ExportMark) + text)) {
    // A folder that is not there is said as such.
    const std::size_t cut = target.Path.find_last_of(xUnit::PathDelimiter);
    const std::string folder = cut == std::string::npos ? std::string() : target.Path.substr(0, cut);
    if (!folder.empty() && KindOf(folder) == PathKind::Missing) {
      Complain(Say(Message::ExportNoFolder, {Shown(line.SettingsFile), Shown(folder)}));
      return ExitFailure;
    }
    Complain(Say(Message::ExportFailed, {Shown(line.SettingsFile)}));
    return ExitFailure;
  }
  PrintText(Say(Message::Exported, {Shown(FullPath(GamePath)), Shown(FullPath(line.SettingsFile))}) + "\n");
  return ExitOrderly;
}

namespace {

void PrintProblems(const std::string& shownName, const std::vector<SettingsProblem>& problems) {
  std::string text;
  for (std::size_t index = 0; index < problems.size() && index < MaxProblemLines; ++index) {
    text += shownName + ":" + std::to_string(problems[index].Line) + ": " + problems[index].What + "\n";
  }
  if (problems.size() > MaxProblemLines) {
    text += Say(Message::AndMore, {std::to_string(problems.size() - MaxProblemLines)}) + "\n";
  }
  PrintError(text);
}

// The positions of the receivers of hidden war power, which the save keeps
// apart.
constexpr xData::PatchPointName ReceiverPositions[] = {xData::VardocReceiver, xData::MisrelReceiverDistance,
                                                       xData::OskettReceiverLow, xData::OskettReceiverHigh};

int Import(const CommandLine& line) {
  if (MenusRefuse(line)) return ExitFailure;
  const std::string& file = line.SettingsFile;
  const std::string shownName = file == "-" ? Say(Message::StandardInput) : Shown(file);
  const std::optional<std::string> bytes = ReadSettingsFile(file, shownName);
  if (!bytes) return ExitFailure;
  const std::optional<std::string> text = DecodeSettingsText(*bytes);
  if (!text) {
    // Text with a few bytes of no text in its encoding is named by its
    // lines; a file with no text at all as a whole.
    const UndecodableText bad = UndecodableLines(*bytes);
    if (bad.Lines.empty()) {
      Complain(AboutFile(Say(Message::SettingsNotText, {shownName}), file, shownName));
      return ExitFailure;
    }
    std::vector<SettingsProblem> problems;
    for (const int number : bad.Lines) problems.push_back({number, Say(Message::LineNotText, {bad.Encoding})});
    PrintProblems(shownName, problems);
    Complain(Say(Message::NothingWritten));
    return ExitFailure;
  }
  if (!LoadGameFile(line.GameArgument)) return ExitFailure;
  const std::optional<xData::CorrectionState> current = GameCorrection();
  if (!current) return ExitFailure;
  const std::vector<std::string> before = SettingValues();
  const xData::ParameterTable tableBefore = xData::CurrentTable;
  const SettingsRead read = ApplySettingsText(*text);
  if (!read.Problems.empty()) {
    PrintProblems(shownName, read.Problems);
    Complain(Say(Message::NothingWritten));
    return ExitFailure;
  }
  // An export not edited since: its lines give the fingerprint in its
  // header, and the game is checked against those bytes afterwards.
  const bool unedited = read.HeaderFingerprint && read.Given && FingerprintOf(*read.Given) == *read.HeaderFingerprint;
  std::string notes;
  if (read.HeaderFingerprint && !unedited) {
    notes += AboutFile(Say(Message::FileEdited, {shownName, FingerprintText(*read.HeaderFingerprint)}), file, shownName) + "\n";
  }
  if (read.HeaderDamaged) notes += AboutFile(Say(Message::FileEditedHeader, {shownName}), file, shownName) + "\n";

  // The correction as the file asks for it: its bytes as they are; applied;
  // or undone from the backup, as --restore undoes it, where it is in force
  // or partly applied.
  Change change;
  std::optional<xData::CorrectionState> target;
  if (read.CorrectionBytes) {
    target = read.CorrectionBytes;
  } else if (read.Correction && *read.Correction) {
    target = AppliedCorrection();
  } else if (read.Correction && ReadCorrection(*current).Standing != CorrectionStanding::NotInForce) {
    const std::optional<Backup> backup = ReadBackup();
    if (!backup || ReadCorrection(backup->Correction).Standing != CorrectionStanding::NotInForce) {
      Complain(Say(Message::NoBackupForCorrection, {Shown(GamePath + ".bak"), CorrectionWord(*current)}));
      return ExitFailure;
    }
    target = backup->Correction;
  }
  std::string correctionLine;
  if (target && *target != *current) {
    change.Correction = target;
    correctionLine = CorrectionChangeLine(*current, *target);
  }
  const bool misrelSet =
      std::find(read.NamesSet.begin(), read.NamesSet.end(), std::string_view("misrel_receiver")) != read.NamesSet.end();
  if (!Collision(misrelSet).empty() && PatchBytesDiffering(tableBefore, xData::CurrentTable) > 0) {
    // An exporter's game whose receivers collide: the rest travels, the
    // receivers stay as this game holds them, and the difference is listed.
    if (unedited) {
      for (const xData::PatchPointName position : ReceiverPositions) {
        xData::At(xData::CurrentTable, position) = xData::At(tableBefore, position);
      }
    }
    if (const std::string collision = Collision(misrelSet); !collision.empty()) {
      Complain(shownName + ": " + collision);
      return ExitFailure;
    }
    notes += Say(Message::ReceiversKept) + "\n";
  }
  change.Table = PatchBytesDiffering(tableBefore, xData::CurrentTable) > 0;
  const xData::CorrectionState correctionAfter = change.Correction ? *change.Correction : *current;
  int code = ExitOrderly;
  if (!change.Table && !change.Correction) {
    PrintText(GameFileLine() + notes + Say(Message::NothingToChange, {Shown(FullPath(GamePath))}) + "\n");
  } else {
    code = WriteChanges(line, notes + ChangeLines(before, tableBefore) + correctionLine, change, Message::Saved);
    if (code != ExitOrderly || (!line.DryRun && !changeWritten)) return code;
  }
  if (!unedited) return code;
  // The game against the exporter's bytes as the change left them (a change
  // reports success only with every byte written, under its own checks),
  // or would leave them in a dry run. Reading them again would move the
  // file's access time, which a change puts back.
  return CompareWithExporter(RuleBytesOf(xData::CurrentTable, correctionAfter), *read.Given, line.DryRun);
}

}  // namespace

int ImportSettings(const CommandLine& line) {
  // A dropped file ran in a window opened for it: its answer stays on screen
  // until a key is pressed.
  const int code = Import(line);
  if (line.Confirm) KeepErrorReportVisible();
  return code;
}

int CheckStandardOutput(int code) {
  static bool told = false;
  const OutputLoss loss = StandardOutputLoss();
  if (loss == OutputLoss::None) return code;
  if (!told) {
    told = true;
    Message reason = Message::ReasonOutputFailed;
    switch (loss) {
      case OutputLoss::Closed:
        reason = Message::ReasonOutputClosed;
        break;
      case OutputLoss::NoSpace:
        reason = Message::ReasonOutputFull;
        break;
      case OutputLoss::ReaderGone:
        reason = Message::ReasonOutputReaderGone;
        break;
      case OutputLoss::None:
      case OutputLoss::Failed:
        break;
    }
    Complain(gameFileChanged ? Say(Message::ChangedButReportLost, {Shown(FullPath(GamePath)), Say(reason)})
                             : Say(Message::CannotWriteOutput, {Say(reason)}));
  }
  return code == ExitOrderly ? ExitUncaught : code;
}

int RestoreFromBackup(const CommandLine& line) {
  if (MenusRefuse(line)) return ExitFailure;
  if (!LoadGameFile(line.GameArgument)) return ExitFailure;
  const std::optional<Backup> backup = ReadBackup();
  if (!backup) {
    Complain(Say(Message::NoUsableBackup, {Shown(GamePath + ".bak")}));
    return ExitFailure;
  }
  xData::CorrectionState correction{};
  if (!xData::ReadCorrectionState(GamePath, correction)) {
    Complain(Say(Message::CannotReadCorrection, {Shown(GamePath)}));
    return ExitFailure;
  }

  const std::vector<std::string> before = SettingValues();
  const xData::ParameterTable tableBefore = xData::CurrentTable;
  xData::CurrentTable = backup->Table;
  Change change;
  change.Table = PatchBytesDiffering(tableBefore, xData::CurrentTable) > 0;
  if (correction != backup->Correction) change.Correction = backup->Correction;
  if (!change.Table && !change.Correction) {
    PrintText(GameFileLine() + Say(Message::NothingToChange, {Shown(FullPath(GamePath))}) + "\n");
    return ExitOrderly;
  }
  std::string changes = ChangeLines(before, tableBefore);
  if (change.Correction) {
    changes += CorrectionChangeLine(correction, backup->Correction);
  }
  return WriteChanges(line, changes, change, Message::Restored);
}

}  // namespace Adjustor
