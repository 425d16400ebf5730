// The messages of the command line's settings options, in the player's
// language: Chinese for a Chinese player, English otherwise. One table holds
// both texts of every message; names, values and paths are put into them as
// they are, so a settings file and its messages read the same everywhere.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Adjustor {

enum class Message {
  // The game file
  NoGameFile,
  NoGameFileAt,
  GameNotKnownRelease,
  GameUnreadable,
  GameFileIs,
  // Reading a settings file
  SettingsMissing,
  SettingsIsDirectory,
  SettingsNoPermission,
  SettingsTooLarge,
  SettingsNotAFile,
  SettingsNotText,
  SettingsUnreadable,
  StandardInput,
  // Lines of a settings file
  LineMalformed,
  NameUnknown,
  NameUnknownSuggest,
  NameRepeated,
  NotYesOrNo,
  NotANumber,
  OutOfRange,
  AndMore,
  NothingWritten,
  // Receivers
  Collide,
  MisrelBeyond255,
  // Export
  ExportIsGameFile,
  ExportIsBackup,
  ExportNotOwnFile,
  ExportNotAFile,
  ExportFailed,
  Exported,
  UnusualValue,
  UnusualSwitch,
  UnusualValueComment,
  UnusualSwitchComment,
  ExportHeader,
  Allowed,
  // Changes
  InForce,
  NotInForce,
  UsualForm,
  CorrectionChange,
  NoBackupForCorrection,
  NoUsableBackup,
  WriteFailed,
  Saved,
  SaveFailed,
  Restored,
  DryRun,
  NothingToChange,
  CannotWriteOutput,
  CannotReadCorrection,
  ReasonReadOnly,
  ReasonLocked,
  ReasonChanged,
  ReasonCannotWrite,
  NoRoomForBackup,
  ConfirmWrite,
  NotConfirmed,
  // The command line
  UnknownOption,
  // Standard output lost
  ChangedButReportLost,
  ReasonOutputClosed,
  ReasonOutputFull,
  ReasonOutputReaderGone,
  ReasonOutputFailed,
  // Export through a link
  ExportLinkLeadsNowhere,
  // The rules a game holds: fingerprint, correction, carrying every state
  RuleFingerprint,
  PartlyApplied,
  PartlyAppliedWarning,
  CorrectionBytesComment,
  CorrectionBytesWrong,
  CorrectionBytesDisagree,
  SameAsExporter,
  WouldBeSame,
  StillDiffer,
  WouldStillDiffer,
  DiffersAt,
  FileEdited,
  FileEditedHeader,
  ReceiversKept,
  MenusOpen,
  LineNotText,
  UsualFormOne,
  MisrelBeyond255Set,
  ExportNoFolder,
  WordOr,
  ListSeparator,
  CorrectionChangeOne,
  AsCarried,
  AsCarriedOne,
  UnusualBytes,
};

// The message's text in the player's language, GBK, with {1}, {2}... replaced
// by the arguments in order.
std::string Say(Message message, std::initializer_list<std::string_view> arguments = {});

// Whether the messages come in Chinese; decided once (see PlayerReadsChinese)
// unless set here, as the tests do.
void UseChineseMessages(bool chinese);

}  // namespace Adjustor
