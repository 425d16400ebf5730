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
constexpr std::string_view NoBackupNoLockNote = "no backup, no lock: --restore cannot undo this change";
constexpr std::string_view NoBackupNoLockSlashNote = "no backup, no lock: /restore cannot undo this change";

// Under a failure message when another program replaced, changed or held
// Main.exe since start-up: this run's picture of the file is out of date.
constexpr std::string_view ChangedElsewhereNote = "另一程序改动了Main.exe，重新启动本程序可看到它的现状。";

// The menus' messages start at column 25; a note under one starts there too
// and ends at the screen's edge.
constexpr std::size_t NoteColumn = 25;
constexpr std::size_t NoteWidth = 80 - NoteColumn;

// A note longer than the row, cut at a character's start (the text is GBK:
// a byte of 0x81 or above starts a two-byte character) with "..." at its end,
// so that the row never ends in half a character and a cut note shows it was
// cut.
std::string ShortenedNote(const std::string& text) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t width = static_cast<unsigned char>(text[end]) >= 0x81 ? 2 : 1;
    if (end + width > NoteWidth - 3) break;
    end += width;
  }
  return text.substr(0, end) + "...";
}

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
  // Every note that applies, on the one row under the message: the cause of
  // a failure first; a change without a backup and without a lock says both
  // in one short line.
  std::string text;
  if (report.Outcome == xData::WriteOutcome::ChangedElsewhere) {
    text = ChangedElsewhereNote;
  } else if (!report.Why.empty()) {
    text = report.Why;
  }
  std::string_view more;
  if (report.NoBackup && report.Unlocked) {
    more = SlashOptions ? NoBackupNoLockSlashNote : NoBackupNoLockNote;
  } else if (report.NoBackup) {
    more = NoBackupNote();
  } else if (report.Unlocked) {
    more = UnlockedNote;
  }
  if (!more.empty()) {
    if (!text.empty()) text += "; ";
    text += more;
  }
  if (text.empty()) return {};
  note = std::string(NoteColumn, ' ') + (text.size() > NoteWidth ? ShortenedNote(text) : text);
  return note;
}

}  // namespace Adjustor
