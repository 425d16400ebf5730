// Every line the program writes for a player outside its menus, in the
// player's language: Chinese for a Chinese player, English otherwise. One
// table holds both texts of every message (checked as the program is
// compiled: both there, the same placeholders in each); names, values and
// paths are put into them as they are, so a settings file and its messages
// read the same everywhere. The menus' own notes come from the table too,
// always in Chinese, as the menus are.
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
  // The game file and its backup guarded
  OutputIsGameFile,
  ExportProtected,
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
  // A wrong command line
  EmptyGameArgument,
  OneGameOnly,
  NotTogether,
  TakesOneFile,
  NeedsFile,
  DryRunGoesWith,
  // The usage text
  UsageHeading,
  UsageAboutPosix,
  UsageAboutWindows,
  UsageOptionsHeading,
  UsageEndOfOptions,
  UsageKeys,
  UsageSeeManual,
  UsageSeeReadme,
  // Start-up
  SecondCopy,
  NoInstanceLock,
  TerminalTooDumb,
  IniUnreadable,
  // Where the game was looked for, after a failure screen
  HowToNameTheGame,
  NotFoundLooked,
  NotFoundPassedOver,
  NoGameFileAtNote,
  NotAcceptedNote,
  UnreadableNote,
  TheWorkingDirectory,
  // What a change tells besides its outcome
  NoBackupNote,
  UnlockedNote,
  ChangedElsewhereNote,
  SizeLimitNote,
  CannotLockNote,
  ValueChange,
  // Errors that end a run
  RunEnded,
  UnknownError,
  ScreenLost,
  OwnPathNotGbk,
  ArgumentNotGbk,
  RangeTo,
  // Two notes of a menu change on one row
  NoBackupNoLockNote,
  NoteSeparator,
};

enum class Language { English, Chinese };

// The message's text in the player's language, GBK, with {1}, {2}... replaced
// by the arguments in order.
std::string Say(Message message, std::initializer_list<std::string_view> arguments = {});

// The same in the language given: Chinese for the menus' notes, both in turn
// for the Windows help.
std::string SayIn(Language language, Message message, std::initializer_list<std::string_view> arguments = {});

// The language Say uses.
Language PlayersLanguage();

// Whether the messages come in Chinese; decided once (see PlayerReadsChinese)
// unless set here, as the tests do.
void UseChineseMessages(bool chinese);

}  // namespace Adjustor
