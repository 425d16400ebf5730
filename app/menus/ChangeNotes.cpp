// The notes of a change, from what xData reports of it. The notes are English
// on both sides: the one for a missing backup names a command-line option,
// and the others carry the system's own error text.
#include "menus/ChangeNotes.h"

#include "platform/PlainText.h"
#include "platform/Process.h"
#include "xData.h"

namespace Adjustor {

namespace {

constexpr std::string_view UnlockedNote = "Main.exe cannot be locked here: written without a lock";

// Under a failure message when another program replaced, changed or held
// Main.exe since start-up: this run's picture of the file is out of date.
constexpr std::string_view ChangedElsewhereNote = "另一程序改动了Main.exe，重新启动本程序可看到它的现状。";

// The menus' messages start at column 25; a note under one starts there too
// and ends at the screen's edge.
constexpr std::size_t NoteColumn = 25;
constexpr std::size_t NoteWidth = 80 - NoteColumn;

}  // namespace

std::string_view NoBackupNote() {
  return SlashOptions ? "no backup: /restore cannot undo this change" : "no backup: --restore cannot undo this change";
}

namespace {

void Say(std::string_view text) { ReportError("tervas-adjustor: " + std::string(text)); }

}  // namespace

bool SayNoBackupAhead(const std::string& path) {
  if (!xData::NoBackupForeseen(path)) return false;
  Say(NoBackupNote());
  return true;
}

void SayWhatTheChangeTells(bool noBackupSaid) {
  const xData::WriteReport& report = xData::LastWriteReport();
  if (!report.Why.empty()) Say(report.Why);
  if (report.Unlocked) Say(UnlockedNote);
  if (report.NoBackup && !noBackupSaid) Say(NoBackupNote());
}

std::string_view MenuNoteOfTheChange() {
  static std::string note;
  const xData::WriteReport& report = xData::LastWriteReport();
  std::string_view text;
  if (report.Outcome == xData::WriteOutcome::ChangedElsewhere) {
    text = ChangedElsewhereNote;
  } else if (!report.Why.empty()) {
    text = report.Why;
  } else if (report.NoBackup) {
    text = NoBackupNote();
  } else if (report.Unlocked) {
    text = UnlockedNote;
  }
  if (text.empty()) return {};
  note = std::string(NoteColumn, ' ') + std::string(text.substr(0, NoteWidth));
  return note;
}

}  // namespace Adjustor
