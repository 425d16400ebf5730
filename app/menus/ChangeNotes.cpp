// The notes of a change, from what xData reports of it, in words of the
// message table: on standard error in the player's language, under a menu's
// message in Chinese, as the menus are. A reason xData names (in English, for
// logs and tests) is told in the player's words where it is one this program
// knows: a file-size limit and a lock that failed.
#include "menus/ChangeNotes.h"

#include "Program.h"
#include "cli/Messages.h"
#include "platform/PlainText.h"
#include "platform/Process.h"
#include "xData.h"

namespace Adjustor {

namespace {

// The menus' messages start at column 25; a note under one starts there too
// and ends at the screen's edge.
constexpr std::size_t NoteColumn = 25;
constexpr std::size_t NoteWidth = 80 - NoteColumn;

// The words xData's reasons begin with (GameFile.cpp), and what follows them.
constexpr std::string_view SizeLimitStart = "file-size limit: offset ";
constexpr std::string_view SizeLimitEnd = " cannot be written";
constexpr std::string_view LockStart = "cannot lock Main.exe: ";

// xData's reason in the language's words; one it does not know as it is.
std::string ReasonIn(Language language, const std::string& why) {
  if (why.starts_with(SizeLimitStart) && why.ends_with(SizeLimitEnd)) {
    const std::string offset =
        why.substr(SizeLimitStart.size(), why.size() - SizeLimitStart.size() - SizeLimitEnd.size());
    return SayIn(language, Message::SizeLimitNote, {offset});
  }
  if (why.starts_with(LockStart)) return SayIn(language, Message::CannotLockNote, {why.substr(LockStart.size())});
  return why;
}

std::string NoBackupIn(Language language) {
  return SayIn(language, Message::NoBackupNote, {SlashOptions ? "/restore" : "--restore"});
}

void Tell(const std::string& gbk) { PrintError(std::string(ProgramName) + ": " + gbk + "\n"); }

// The first columns of a GBK text that fit, a double-byte character kept whole.
std::string Fitted(const std::string& gbk, std::size_t columns) {
  std::size_t end = 0;
  while (end < gbk.size()) {
    const std::size_t width = static_cast<unsigned char>(gbk[end]) >= 0x81 ? 2 : 1;
    if (end + width > columns) break;
    end += width;
  }
  return gbk.substr(0, end);
}

}  // namespace

std::string NoBackupNote(Language language) { return NoBackupIn(language); }

bool SayNoBackupAhead(const std::string& path) {
  if (!xData::NoBackupForeseen(path)) return false;
  Tell(NoBackupIn(PlayersLanguage()));
  return true;
}

void SayWhatTheChangeTells(bool noBackupSaid) {
  const xData::WriteReport& report = xData::LastWriteReport();
  const Language language = PlayersLanguage();
  if (!report.Why.empty()) Tell(ReasonIn(language, report.Why));
  if (report.Unlocked) Tell(SayIn(language, Message::UnlockedNote));
  if (report.NoBackup && !noBackupSaid) Tell(NoBackupIn(language));
}

std::string_view MenuNoteOfTheChange() {
  static std::string note;
  const xData::WriteReport& report = xData::LastWriteReport();
  // Every note that applies, on the one row under the message: the cause of
  // a failure first; a change without a backup and without a lock says both
  // in one short line.
  std::string text;
  if (report.Outcome == xData::WriteOutcome::ChangedElsewhere) {
    text = SayIn(Language::Chinese, Message::ChangedElsewhereNote);
  } else if (!report.Why.empty()) {
    text = ReasonIn(Language::Chinese, report.Why);
  }
  std::string more;
  if (report.NoBackup && report.Unlocked) {
    more = SayIn(Language::Chinese, Message::NoBackupNoLockNote, {SlashOptions ? "/restore" : "--restore"});
  } else if (report.NoBackup) {
    more = NoBackupIn(Language::Chinese);
  } else if (report.Unlocked) {
    more = SayIn(Language::Chinese, Message::UnlockedNote);
  }
  if (!more.empty()) {
    if (!text.empty()) text += SayIn(Language::Chinese, Message::NoteSeparator);
    text += more;
  }
  if (text.empty()) return {};
  // A note longer than the row is cut at a character's start and ends in
  // "...", so a cut note shows that it was cut.
  note = std::string(NoteColumn, ' ') + (text.size() > NoteWidth ? Fitted(text, NoteWidth - 3) + "..." : text);
  return note;
}

}  // namespace Adjustor
