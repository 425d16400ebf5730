// Show, export, import and restore. The game file is found, checked and
// loaded as at start-up; changes go through SaveTable or, with the
// correction's bytes, WriteTableAndCorrection (one change for both), which
// hold the same care as a save from the menu: the re-check, the backup, the
// held signals, the times. Nothing here claims the single-instance lock or the terminal, so
// --show can run beside an open adjustor. Every command names the game file
// it read or wrote; a settings file's own text reaches the terminal only
// made safe (SafeText).
#include "cli/CommandLineActions.h"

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

void Complain(const std::string& gbk) { PrintError(std::string(ProgramName) + ": " + gbk + "\n"); }

// A name given on the command line or found on the disk (the system's
// bytes), as GBK made safe to show.
std::string Shown(const std::string& native) { return Utf8ToGbk(SafeText(GbkToUtf8(NativeToGbk(native)), 400)); }

// Finds, checks and loads the game file as the start-up does; on a failure
// says why in one line.
bool LoadGameFile(const std::optional<std::string>& gameArgument) {
  const GameFileChoice game = ChooseGameFile(gameArgument);
  GamePath = game.Path;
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
// form the menus write) says how many bytes change.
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
    if (bytes > 0) lines += Say(Message::UsualForm, {setting.Name, std::to_string(bytes)}) + "\n";
  }
  return lines;
}

// Why the receivers of hidden war power collide, by their names in a
// settings file; empty when they do not.
std::string Collision() {
  const xData::ParameterTable& table = xData::CurrentTable;
  switch (ReceiversClash(table)) {
    case ReceiverClash::None:
      return {};
    case ReceiverClash::MisrelBeyond255:
      return Say(Message::MisrelBeyond255, {std::to_string(MisrelReceiver(table))});
    case ReceiverClash::OskettOnVardoc:
      return Say(Message::Collide, {"oskett_receiver", "vardoc_receiver", std::to_string(OfficerAt(table, xData::OskettReceiverLow))});
    case ReceiverClash::OskettOnMisrel:
      return Say(Message::Collide, {"oskett_receiver", "misrel_receiver", std::to_string(OfficerAt(table, xData::OskettReceiverLow))});
  }
  return {};
}

// The settings file's bytes, or nothing after saying why they cannot be read.
std::optional<std::string> ReadSettingsFile(const std::string& path, const std::string& shownName) {
  std::string bytes;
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

std::string CorrectionWord(bool inForce) { return Say(inForce ? Message::InForce : Message::NotInForce); }

int BytesDiffering(const xData::CorrectionState& a, const xData::CorrectionState& b) {
  int bytes = 0;
  for (std::size_t index = 0; index < a.size(); ++index) bytes += a[index] != b[index];
  return bytes;
}

// The correction's bytes once it is applied.
xData::CorrectionState AppliedCorrection() {
  xData::CorrectionState state{};
  for (std::size_t index = 0; index < 3; ++index) state[index] = xData::CorrectionStateA[index];
  for (std::size_t index = 0; index < xData::CorrectionBytes.size(); ++index) {
    state[3 + index] = xData::CorrectionBytes[index].Value;
  }
  return state;
}

// What a run changes in the game file: the patch bytes of CurrentTable and,
// when set, the correction's bytes.
struct Change {
  bool Table = false;
  std::optional<xData::CorrectionState> Correction;  // the bytes to write
};

// Prints the game file and the changes and writes them unless it is a dry
// run. success is what a write that went well prints.
int WriteChanges(const CommandLine& line, const std::string& changes, const Change& change, Message success) {
  const std::string where = Shown(FullPath(GamePath));
  PrintText(GameFileLine() + changes);
  const bool noBackupSaid = SayNoBackupAhead(GamePath);
  if (line.DryRun) {
    // As the real run would fail, without writing: it would open the file
    // for writing, lock it and, the first time, copy it beside itself.
    switch (xData::CheckWritable(GamePath)) {
      case xData::WriteCheck::Writable:
        break;
      case xData::WriteCheck::CannotOpen:
        Complain(Say(Message::WriteFailed, {where, Say(Message::ReasonReadOnly)}));
        return ExitFailure;
      case xData::WriteCheck::LockedElsewhere:
        Complain(Say(Message::WriteFailed, {where, Say(Message::ReasonLocked)}));
        return ExitFailure;
      case xData::WriteCheck::NoRoomForBackup:
        if (!noBackupSaid) Complain(Say(Message::NoRoomForBackup, {where}));
        break;
    }
    // A file-size limit below the bytes to write fails the real run before
    // its first write.
    if (const std::string limit = xData::SizeLimitProblem(); !limit.empty()) {
      Complain(limit);
      Complain(Say(Message::WriteFailed, {where, Say(Message::ReasonCannotWrite)}));
      return ExitFailure;
    }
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
    const Message why = xData::LastWriteOutcome() == xData::WriteOutcome::ChangedElsewhere ? Message::ReasonChanged
                                                                                          : Message::ReasonCannotWrite;
    Complain(Say(Message::WriteFailed, {where, Say(why)}));
    PrintText(Say(Message::SaveFailed) + "\n");
    return ExitFailure;
  }
  PrintText(Say(success, {where}) + "\n");
  return ExitOrderly;
}

}  // namespace

int ShowSettings(const CommandLine& line) {
  if (!LoadGameFile(line.GameArgument)) return ExitFailure;
  std::array<std::uint8_t, 3> toggle{};
  if (!KnownToggle(toggle)) return ExitFailure;
  // Each menu's title, then its lines with a value; the correction closes
  // its own menu's part, as its line comes last there.
  std::string text;
  std::string title;
  const std::string correctionTitle = CorrectionTitle();
  const auto closePart = [&] {
    if (title == correctionTitle) text += std::string(CorrectionLabel()) + CorrectionValue(toggle) + "\n";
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
  if (SameFile(file, GamePath)) return Say(Message::ExportIsGameFile, {shown});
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
  const std::string text = ExportText(CorrectionInForce(toggle), ExportLineEnd, warnings);
  for (const std::string& warning : warnings) Complain(warning);
  if (toStandardOutput) {
    PrintError(GameFileLine());
    WriteText(StandardStream::Output, std::string(ExportMark) + text, TextForm::Utf8);  // a failure is told at the end
    return ExitOrderly;
  }
  if (!ReplaceFileWhole(target.Path, std::string(ExportMark) + text)) {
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

int Import(const CommandLine& line) {
  const std::string& file = line.SettingsFile;
  const std::string shownName = file == "-" ? Say(Message::StandardInput) : Shown(file);
  const std::optional<std::string> bytes = ReadSettingsFile(file, shownName);
  if (!bytes) return ExitFailure;
  const std::optional<std::string> text = DecodeSettingsText(*bytes);
  if (!text) {
    Complain(Say(Message::SettingsNotText, {shownName}));
    return ExitFailure;
  }
  if (!LoadGameFile(line.GameArgument)) return ExitFailure;
  std::array<std::uint8_t, 3> toggle{};
  if (!KnownToggle(toggle)) return ExitFailure;
  const std::vector<std::string> before = SettingValues();
  const xData::ParameterTable tableBefore = xData::CurrentTable;
  const SettingsRead read = ApplySettingsText(*text);
  if (!read.Problems.empty()) {
    PrintProblems(shownName, read.Problems);
    Complain(Say(Message::NothingWritten));
    return ExitFailure;
  }

  // The correction as the file asks for it: applied where it is not in
  // force; undone from the backup, as --restore undoes it, where it is.
  Change change;
  std::string correctionLine;
  const bool inForce = CorrectionInForce(toggle);
  if (read.Correction && *read.Correction != inForce) {
    xData::CorrectionState current{};
    if (!xData::ReadCorrectionState(GamePath, current)) {
      Complain(Say(Message::CannotReadCorrection, {Shown(GamePath)}));
      return ExitFailure;
    }
    if (*read.Correction) {
      change.Correction = AppliedCorrection();
    } else {
      const std::optional<Backup> backup = ReadBackup();
      if (!backup || CorrectionInForce({backup->Correction[0], backup->Correction[1], backup->Correction[2]})) {
        Complain(Say(Message::NoBackupForCorrection, {Shown(GamePath + ".bak")}));
        return ExitFailure;
      }
      change.Correction = backup->Correction;
    }
    correctionLine = Say(Message::CorrectionChange, {CorrectionWord(inForce), CorrectionWord(!inForce),
                                                     std::to_string(BytesDiffering(current, *change.Correction))}) +
                     "\n";
  }
  change.Table = PatchBytesDiffering(tableBefore, xData::CurrentTable) > 0;
  if (!change.Table && !change.Correction) {
    PrintText(GameFileLine() + Say(Message::NothingToChange, {Shown(FullPath(GamePath))}) + "\n");
    return ExitOrderly;
  }
  if (change.Table) {
    if (const std::string collision = Collision(); !collision.empty()) {
      Complain(shownName + ": " + collision);
      return ExitFailure;
    }
  }
  return WriteChanges(line, ChangeLines(before, tableBefore) + correctionLine, change, Message::Saved);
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
    // The toggle, the state's first three bytes, tells.
    const auto inForce = [](const xData::CorrectionState& bytes) {
      return CorrectionInForce({bytes[0], bytes[1], bytes[2]});
    };
    changes += Say(Message::CorrectionChange, {CorrectionWord(inForce(correction)), CorrectionWord(inForce(backup->Correction)),
                                               std::to_string(BytesDiffering(correction, backup->Correction))}) +
               "\n";
  }
  return WriteChanges(line, changes, change, Message::Restored);
}

}  // namespace Adjustor
