// The table of the messages, English and Chinese side by side, so that
// neither language can lack a message, and checked as it is compiled.
#include "cli/Messages.h"

#include <array>
#include <optional>

#include "platform/PlainText.h"

namespace Adjustor {

namespace {

// One row of the message table, pairing a message's English text with its Chinese one.
// Placeholders {1} to {9} in either text are filled with arguments by SayIn, and both texts of a
// row must use the same set of them.
struct MessageText {
  // SayIn never searches by this field: it indexes Texts by the enumerator's value. The Id is
  // there only so that TableComplete can prove each row sits at the position its enumerator names.
  Message Id;
  // Plain text with placeholders; the surrounding fixed words may differ freely from the Chinese
  // text, and the placeholders may appear in a different order.
  std::string_view English;
  // Compiled to GBK or UTF-8 as CompiledAsGbk tells. A GBK character's trail byte may be '{' or
  // '}', so the readers below step over double-byte characters whole.
  std::string_view Chinese;
};

// The order of rows is load-bearing: SayIn reads Texts[value of the message], so a row moved out
// of enumeration order would print another message's text. TableComplete and PlaceholdersMatch
// reject such a table when it compiles. A row is added at the place its enumerator holds.
constexpr MessageText Texts[] = {
    {Message::NoGameFile, "no game file (Main.exe) found", "没有找到游戏文件（Main.exe）"},
    {Message::NoGameFileAt, "no game file (Main.exe) at '{1}'", "“{1}”处没有游戏文件（Main.exe）"},
    {Message::GameNotKnownRelease, "'{1}' is not the known release of Main.exe", "“{1}”不是本程序支持的Main.exe版本"},
    {Message::GameUnreadable, "cannot read the game file '{1}' (no permission, or not a file)",
     "无法读取游戏文件“{1}”（没有权限，或不是文件）"},
    {Message::GameFileIs, "game file: {1}", "游戏文件：{1}"},
    {Message::SettingsMissing, "there is no settings file '{1}'", "设置文件“{1}”不存在"},
    {Message::SettingsIsDirectory, "'{1}' is a directory, not a settings file", "“{1}”是目录，不是设置文件"},
    {Message::SettingsNoPermission, "no permission to read the settings file '{1}'", "没有权限读取设置文件“{1}”"},
    {Message::SettingsTooLarge, "'{1}' is too large for a settings file (more than {2} bytes)",
     "“{1}”太大，不是设置文件（超过{2}字节）"},
    {Message::SettingsNotAFile, "'{1}' is not a file (a device or a pipe)", "“{1}”不是文件（是设备或管道）"},
    {Message::SettingsNotText, "'{1}' is not a settings file: it is not text (a NUL byte, or bytes of no known encoding)",
     "“{1}”不是设置文件：它不是文本（含有NUL字节，或编码无法识别）"},
    {Message::SettingsUnreadable, "cannot read the settings file '{1}'", "无法读取设置文件“{1}”"},
    {Message::StandardInput, "standard input", "标准输入"},
    {Message::LineMalformed, "expected \"name = value\" or a # comment", "应为“name = value”或以#开头的注释"},
    {Message::NameUnknown, "unknown name '{1}'", "未知的名称“{1}”"},
    {Message::NameUnknownSuggest, "unknown name '{1}' (did you mean {2}?)", "未知的名称“{1}”（是否应为 {2}？）"},
    {Message::NameRepeated, "{1} is set again (first on line {2})", "{1} 重复设置（第一次在第{2}行）"},
    {Message::NotYesOrNo, "{1} takes yes or no, not '{2}'", "{1} 只能是 yes 或 no，不能是“{2}”"},
    {Message::NotANumber, "{1}: '{2}' is not a number (allowed: {3})", "{1}：“{2}”不是数字（允许：{3}）"},
    {Message::OutOfRange, "{1}: {2} is outside the allowed {3}", "{1}：{2} 超出允许的范围 {3}"},
    {Message::AndMore, "and {1} more", "还有{1}处错误"},
    {Message::NothingWritten, "nothing was written", "没有写入任何内容"},
    {Message::Collide, "the receivers of hidden war power collide: {1} and {2} are both officer {3}; nothing was written",
     "隐藏武力的接收者冲突：{1} 和 {2} 都是武将 {3}；没有写入任何内容"},
    {Message::MisrelBeyond255,
     "the receivers of hidden war power collide: misrel_receiver would be officer {1} (vardoc_receiver plus the "
     "distance the game file keeps), above 255: set misrel_receiver too; nothing was written",
     "隐藏武力的接收者冲突：misrel_receiver 将是武将 {1}（vardoc_receiver 加上游戏文件中的间隔），超过255："
     "请同时设置 misrel_receiver；没有写入任何内容"},
    {Message::ExportIsGameFile, "will not export to '{1}': it is the game file; nothing was written",
     "不能导出到“{1}”：它是游戏文件；没有写入任何内容"},
    {Message::ExportIsBackup, "will not export to '{1}': it is the game file's backup (or its temporary copy); nothing was written",
     "不能导出到“{1}”：它是游戏文件的备份（或其临时文件）；没有写入任何内容"},
    {Message::ExportNotOwnFile,
     "will not export to '{1}': it exists and is not a settings file this program wrote (its first line tells); "
     "nothing was written",
     "不能导出到“{1}”：该文件已存在，而且不是本程序导出的设置文件（由它的第一行判断）；没有写入任何内容"},
    {Message::ExportNotAFile, "will not export to '{1}': it is not a file; nothing was written",
     "不能导出到“{1}”：它不是文件；没有写入任何内容"},
    {Message::ExportFailed, "cannot write the settings to '{1}'; it is as it was", "无法把设置写入“{1}”；原有的文件（如果有）没有改动"},
    {Message::Exported, "settings of {1} written to {2}", "已把“{1}”的设置写入“{2}”"},
    {Message::UnusualValue, "{1} = {2} is a value the menus cannot set; exported as the game file holds it",
     "{1} = {2} 是菜单无法设置的值；按游戏文件中的原样导出"},
    {Message::UnusualSwitch, "{1} holds bytes of neither yes nor no; exported as they are (patch_byte lines)",
     "{1} 的字节既不是“是”也不是“否”；按原样导出（patch_byte 行）"},
    {Message::UnusualValueComment,
     "the menus cannot set this value; the patch_byte lines carry the game file's bytes as they are",
     "菜单无法设置这个值；patch_byte 行按原样带上游戏文件中的字节"},
    {Message::UnusualSwitchComment,
     "the game file holds bytes here that the menus cannot write; the patch_byte lines carry them as they are\n"
     "(delete them when you change the setting)",
     "游戏文件中这里的字节是菜单写不出的；patch_byte 行按原样带上它们\n"
     "（修改这项设置时请删除这些行）"},
    {Message::ExportHeader,
     "One \"name = value\" line per setting: yes or no for a switch, a number for\n"
     "the rest. Any of the lines may be left out, in any order; text after # is a\n"
     "comment. Each comment shows the line of the menu and the values allowed.\n"
     "correction = yes applies the one-time correction, no undoes it from the backup.\n"
     "Read back with: tervas-adjustor --import FILE [GAME]",
     "每个设置一行“name = value”：开关写 yes 或 no，其他写数字。\n"
     "可以省略任何一行，顺序不限；#之后的文字是注释。每条注释给出菜单中的\n"
     "那一行和允许的值。correction = yes 进行一次性修正，no 从备份中撤销它。\n"
     "导入方法：tervas-adjustor --import 文件 [游戏文件夹]"},
    {Message::Allowed, "allowed: {1}", "允许：{1}"},
    {Message::InForce, "in force", "已修正"},
    {Message::NotInForce, "not in force", "未修正"},
    {Message::UsualForm, "{1}: {2} bytes put in their usual form", "{1}：{2}个字节改写为标准值"},
    {Message::CorrectionChange, "correction: {1} -> {2}; {3} bytes change", "correction：{1} -> {2}；改动{3}个字节"},
    {Message::NoBackupForCorrection,
     "correction = no: the correction is {2} and '{1}' holds no copy without it (missing, unreadable, not the "
     "known release, or corrected too); nothing was written",
     "correction = no：修正的状态是“{2}”，而“{1}”中没有未修正的副本（不存在、无法读取、版本不对或也已修正）；没有写入任何内容"},
    {Message::NoUsableBackup,
     "no usable backup: '{1}' is missing, unreadable, not the known release of Main.exe or the game file itself",
     "没有可用的备份：“{1}”不存在、无法读取、不是本程序支持的Main.exe版本，或者就是游戏文件本身"},
    {Message::WriteFailed, "cannot write to '{1}' ({2})", "无法写入“{1}”（{2}）"},
    {Message::Saved, "saved to {1}", "已保存到“{1}”"},
    {Message::SaveFailed, "nothing was saved", "没有保存"},
    {Message::Restored, "restored from the backup into {1}", "已从备份恢复到“{1}”"},
    {Message::DryRun, "dry run: nothing was written to {1}", "试运行：以上修改没有写入“{1}”"},
    {Message::NothingToChange, "nothing to change in {1}; it was not written", "“{1}”没有需要修改的内容，文件没有改动"},
    {Message::CannotWriteOutput, "cannot write to standard output ({1})", "无法写入标准输出（{1}）"},
    {Message::CannotReadCorrection, "cannot read the correction's bytes from '{1}'", "无法从“{1}”读取修正的字节"},
    {Message::ReasonReadOnly, "read-only, or no permission to write it", "只读，或没有写入权限"},
    {Message::ReasonLocked, "another program holds a lock on it", "另一程序锁定了它"},
    {Message::ReasonChanged, "another program changed, replaced or locked it since it was read", "读取之后另一程序改动、替换或锁定了它"},
    {Message::ReasonCannotWrite, "it cannot be opened or written", "无法打开或写入"},
    {Message::NoRoomForBackup, "no backup of '{1}' can be made beside it (the folder cannot be written or is full); the change would go on without one",
     "无法在“{1}”旁边建立备份（目录不可写或已满）；修改将在没有备份的情况下进行"},
    {Message::ConfirmWrite, "Write these changes into {1}? (Y=yes, N=no) ", "把以上修改写入“{1}”？(Y=是，N=否) "},
    {Message::NotConfirmed, "nothing was written to {1}", "没有写入“{1}”"},
    {Message::UnknownOption, "unknown option '{1}'", "未知的选项“{1}”"},
    {Message::ChangedButReportLost,
     "the change to {1} was made, but its report could not be written to standard output ({2})",
     "已修改“{1}”，但无法把修改的报告写入标准输出（{2}）"},
    {Message::ReasonOutputClosed, "it is closed", "标准输出已关闭"},
    {Message::ReasonOutputFull, "no space left on the device, or a file-size limit", "设备没有剩余空间，或达到文件大小限制"},
    {Message::ReasonOutputReaderGone, "the program that read it has ended", "读取它的程序已经结束"},
    {Message::ReasonOutputFailed, "the system refused the write", "系统拒绝了写入"},
    {Message::ExportLinkLeadsNowhere,
     "will not export to '{1}': it is a symbolic link that leads to no file ('{2}' is missing, cannot be reached, or "
     "the links go round); nothing was written",
     "不能导出到“{1}”：它是符号链接，但没有指向任何文件（“{2}”不存在、无法访问或链接循环）；没有写入任何内容"},
    {Message::OutputIsGameFile,
     "will not write to standard output: it is '{1}', the game file or its backup; nothing was written",
     "不能写入标准输出：它就是“{1}”，即游戏文件或其备份；没有写入任何内容"},
    {Message::ExportProtected,
     "will not export to '{1}': it exists and is write-protected or belongs to another user; nothing was written",
     "不能导出到“{1}”：该文件已存在，而且是只读的或属于其他用户；没有写入任何内容"},
    {Message::RuleFingerprint, "fingerprint: {1}", "指纹：{1}"},
    {Message::PartlyApplied, "partly applied ({1} of its 13 bytes)", "部分修正（13个字节中的{1}个）"},
    {Message::PartlyAppliedWarning,
     "the correction is partly applied ({1} of its 13 bytes); exported as the game file holds it",
     "修正只部分生效（13个字节中的{1}个）；按游戏文件中的原样导出"},
    {Message::CorrectionBytesComment,
     "the correction's 13 bytes as the game file holds them: they decide, and must agree with the line above",
     "游戏文件中修正的13个字节的原样：以它们为准，并且须与上一行一致"},
    {Message::CorrectionBytesWrong, "correction_bytes takes 13 numbers 0-255, not '{1}'",
     "correction_bytes 须为13个0-255的数字，不能是“{1}”"},
    {Message::CorrectionBytesDisagree,
     "correction = {1}, but correction_bytes (line {2}) hold it {3}; change or delete one of them",
     "correction = {1}，但 correction_bytes（第{2}行）表示{3}；请修改或删除其中之一"},
    {Message::SameAsExporter, "now the same as the exporter's game (fingerprint {1})", "现在与导出者的游戏相同（指纹 {1}）"},
    {Message::WouldBeSame, "the game would then be the same as the exporter's (fingerprint {1})",
     "修改后将与导出者的游戏相同（指纹 {1}）"},
    {Message::StillDiffer, "done, but the games still differ (fingerprint {1} here, {2} in the file):",
     "已完成，但两个游戏仍有不同（这里的指纹 {1}，文件中的 {2}）："},
    {Message::WouldStillDiffer, "the games would still differ (fingerprint {1} here, {2} in the file):",
     "修改后两个游戏仍会不同（这里的指纹 {1}，文件中的 {2}）："},
    {Message::DiffersAt, "  {1}{2}: {3} here, {4} in the exporter's game", "  {1}{2}：这里是{3}，导出者的游戏中是{4}"},
    {Message::FileEdited, "'{1}' was edited after its export (its lines no longer give its fingerprint {2}); imported as it stands",
     "“{1}”在导出后被修改过（各行不再得出它的指纹 {2}）；按现有内容导入"},
    {Message::FileEditedHeader,
     "'{1}' was edited after its export (its fingerprint line holds no fingerprint); imported as it stands",
     "“{1}”在导出后被修改过（它的指纹行里已没有有效的指纹）；按现有内容导入"},
    {Message::ReceiversKept,
     "the file's receivers of hidden war power collide, which the game cannot use; the game's own were kept",
     "文件中隐藏武力的接收者互相冲突，游戏无法使用；保留了游戏原有的接收者"},
    {Message::MenusOpen, "the menus are open: save or leave there first", "菜单正在使用中：请先在菜单中保存或退出"},
    {Message::LineNotText, "bytes that are not {1} text", "含有不是{1}文本的字节"},
    {Message::UsualFormOne, "{1}: 1 byte put in its usual form", "{1}：1个字节改写为标准值"},
    {Message::MisrelBeyond255Set,
     "the receivers of hidden war power collide: misrel_receiver would be officer {1}, above 255; nothing was written",
     "隐藏武力的接收者冲突：misrel_receiver 将是武将 {1}，超过255；没有写入任何内容"},
    {Message::ExportNoFolder, "cannot write the settings to '{1}': the folder '{2}' does not exist; nothing was written",
     "无法把设置写入“{1}”：目录“{2}”不存在；没有写入任何内容"},
    {Message::WordOr, "{1} or {2}", "{1} 或 {2}"},
    {Message::ListSeparator, ", ", "、"},
    {Message::CorrectionChangeOne, "correction: {1} -> {2}; 1 byte changes", "correction：{1} -> {2}；改动1个字节"},
    {Message::AsCarried, "{1}: {2} bytes set as the file carries them", "{1}：{2}个字节按文件中的原样设置"},
    {Message::AsCarriedOne, "{1}: 1 byte set as the file carries it", "{1}：1个字节按文件中的原样设置"},
    {Message::UnusualBytes, "{1} is kept in bytes of a form the menus do not write; exported as they are (patch_byte lines)",
     "{1} 的字节不是菜单写入的形式；按原样导出（patch_byte 行）"},
    {Message::EmptyGameArgument, "an empty game directory names nothing", "游戏文件夹的名字是空的，它不指向任何地方"},
    {Message::OneGameOnly, "only one game directory or game file can be given", "只能指定一个游戏文件夹或游戏文件"},
    {Message::NotTogether, "{1} and {2} cannot be given together", "{1} 和 {2} 不能同时使用"},
    {Message::TakesOneFile, "{1} takes one file only", "{1} 只能带一个文件"},
    {Message::NeedsFile, "{1} needs a FILE (\"-\" for standard output or input)",
     "{1} 后面要给出文件 FILE（“-”表示标准输出或标准输入）"},
    {Message::DryRunGoesWith, "{1} goes with {2}", "{1} 只能与 {2} 一起使用"},
    {Message::UsageHeading, "Usage", "用法"},
    {Message::UsageAboutPosix,
     "Changes rules of the DOS game Tervaskolmirand inside its Main.exe, in\n"
     "Chinese menus on the terminal (80 x 24 at least, UTF-8 or GBK).\n"
     "GAME-DIR (GAME below) names the directory that holds Main.exe, PATH-TO-Main.exe\n"
     "the game file itself; without them the program looks for Main.exe by itself.\n",
     "修改 DOS 游戏 Tervaskolmirand 的执行文件 Main.exe 中的游戏规则，在终端上\n"
     "使用中文菜单（终端至少 80 列、24 行，UTF-8 或 GBK 编码）。\n"
     "GAME-DIR（下文的 GAME）是 Main.exe 所在的目录，PATH-TO-Main.exe 是游戏\n"
     "文件本身；都不指定时，本程序自己查找 Main.exe。\n"},
    {Message::UsageAboutWindows,
     "Changes rules of the DOS game Tervaskolmirand inside its Main.exe, in\n"
     "Chinese menus. GAME-DIR (GAME below) names the folder that holds Main.exe,\n"
     "PATH-TO-Main.exe the game file itself; without them the program looks for\n"
     "Main.exe by itself.\n",
     "修改 DOS 游戏 Tervaskolmirand 的执行文件 Main.exe 中的游戏规则，使用中文菜单。\n"
     "GAME-DIR（下文的 GAME）是 Main.exe 所在的文件夹，PATH-TO-Main.exe 是游戏\n"
     "文件本身；都不指定时，本程序自己查找 Main.exe。\n"},
    {Message::UsageOptionsHeading, "Options", "选项"},
    {Message::UsageEndOfOptions, "end of options: a path beginning with '-' may follow",
     "选项到此为止：其后可以是以“-”开头的路径"},
    {Message::UsageKeys,
     "Keys: the digits pick menu entries, S saves, D restores the defaults, H shows\n"
     "hints, 0, Backspace or Esc go back or leave. Questions take Y, N or Esc;\n"
     "numbers are typed and ended with Enter.\n",
     "按键：数字键选择菜单项，S 保存，D 恢复默认值，H 显示提示，0、退格键或 Esc\n"
     "返回或退出。提问时按 Y、N 或 Esc；数值输入后按回车。\n"},
    {Message::UsageSeeManual,
     "Where Main.exe is looked for, the files (the backup, the .ini, the lock) and\n"
     "the exit status: see the manual page, man tervas-adjustor.\n",
     "本程序在哪里查找 Main.exe、用到的文件（备份、.ini 文件、锁）和退出状态：\n"
     "见手册页，man tervas-adjustor。\n"},
    {Message::UsageSeeReadme,
     "Where Main.exe is looked for, the backup, the .ini file and the exit codes:\n"
     "see README.txt.\n",
     "本程序在哪里查找 Main.exe、备份和 .ini 文件、各退出代码：见 README.txt。\n"},
    {Message::SecondCopy, "another copy is already running", "本程序已经在运行，不能再运行第二个"},
    {Message::NoInstanceLock, "no single-instance lock ({1}); running without it",
     "无法建立防止重复运行的锁（{1}）；照常运行"},
    {Message::TerminalTooDumb,
     "Tervaskolmirand Adjustor needs a terminal that can show full-screen text, which TERM=dumb cannot; run it in "
     "another terminal, or set TERM to this terminal's type.",
     "本程序需要能显示全屏文字的终端，TERM=dumb 的终端不能；请换一个终端运行，或把 TERM 设为本终端的类型。"},
    {Message::IniUnreadable, "cannot read {1}: it is a folder, or it cannot be opened or read; remove it or make it readable",
     "无法读取“{1}”：它是文件夹，或无法打开、读取；请删除它，或让它可以读取"},
    {Message::HowToNameTheGame, "name the game directory on the command line: {1} GAME-DIR",
     "在命令行上指定游戏文件夹：{1} 游戏文件夹"},
    {Message::NotFoundLooked, "no Main.exe found; looked in {1}; {2}", "没有找到 Main.exe；查找过：{1}；请{2}"},
    {Message::NotFoundPassedOver,
     "no Main.exe of the release this program knows found; looked in {1}; passed over {2} (its size or markers "
     "differ); {3}",
     "没有找到本程序支持的 Main.exe 版本；查找过：{1}；跳过了 {2}（大小或标记不符）；请{3}"},
    {Message::NoGameFileAtNote, "no game file at {1}; {2}", "“{1}”处没有游戏文件；请{2}"},
    {Message::NotAcceptedNote, "{1} is not the release of the game this program knows (its size or markers differ); {2}",
     "“{1}”不是本程序支持的游戏版本（大小或标记不符）；请{2}"},
    {Message::UnreadableNote, "cannot read the game's values from {1}; make it readable and writable, or {2}",
     "无法从“{1}”读取游戏数据；请让它可读可写，或{2}"},
    {Message::TheWorkingDirectory, "the working directory", "当前目录"},
    {Message::NoBackupNote, "no backup: {1} cannot undo this change", "没有备份：{1} 无法撤销这次修改"},
    {Message::UnlockedNote, "Main.exe cannot be locked here: written without a lock", "这里无法锁定Main.exe：写入时没有加锁"},
    {Message::ChangedElsewhereNote, "another program changed Main.exe; nothing was written; restart to see it",
     "另一程序改动了Main.exe，没有写入；重启本程序可看现状。"},
    {Message::SizeLimitNote, "file-size limit: offset {1} cannot be written", "文件大小受限：无法写入偏移 {1} 处"},
    {Message::CannotLockNote, "cannot lock Main.exe: {1}", "无法锁定Main.exe：{1}"},
    {Message::ValueChange, "{1}: {2} -> {3}", "{1}：{2} -> {3}"},
    {Message::RunEnded, "the run ended on an error: {1}", "运行因错误而结束：{1}"},
    {Message::UnknownError, "the run ended on an error of no known kind", "运行因未知的错误而结束"},
    {Message::ScreenLost, "the screen cannot be written or the keyboard read any more; the run ends",
     "无法再向屏幕输出或读取键盘；运行结束"},
    {Message::OwnPathNotGbk, "the program's own path holds characters that code page 936 cannot show",
     "本程序所在的路径含有代码页 936 无法表示的字符"},
    {Message::ArgumentNotGbk,
     "argument {1} holds characters that code page 936 cannot show and names no file with a short name",
     "第{1}个参数含有代码页 936 无法表示的字符，而且它不是有短文件名的文件"},
    {Message::RangeTo, " to ", " 到 "},
    {Message::NoBackupNoLockNote, "no backup, no lock: {1} cannot undo this change", "没有备份，也没有加锁：{1} 无法撤销这次修改"},
    {Message::NoteSeparator, "; ", "；"},
};

// Every message has exactly one row, in the order of the enumeration, with
// both its texts.
constexpr bool TableComplete() {
  // Row i must carry the enumerator whose value is i, and both its texts must be non-empty. For
  // example, the row at position 5 passes only if its Id converts to 5.
  for (std::size_t index = 0; index < std::size(Texts); ++index) {
    if (static_cast<std::size_t>(Texts[index].Id) != index || Texts[index].English.empty() ||
        Texts[index].Chinese.empty()) {
      return false;
    }
  }
  // The count closes the proof. Rows 0..N-1 carry ids 0..N-1, and N must be one more than
  // NoteSeparator's value. So no enumerator from 0 up to NoteSeparator lacks a row, and none has
  // two.
  return static_cast<std::size_t>(Message::NoteSeparator) + 1 == std::size(Texts);
}
// Evaluated while compiling: a table that breaks the order, the count or a missing text stops the
// build with this message, not a wrong text at run time.
static_assert(TableComplete(), "every message needs one row, in the order of Message, with both texts");

// The texts' encoding as compiled: GBK where the compiler turns the source's
// text into GBK (a Chinese character in two bytes), UTF-8 where it cannot
// (the fuzz targets' compiler), whose bytes of a character are never '{'.
constexpr bool CompiledAsGbk = std::string_view("\u4E2D").size() == 2;

// The placeholders a text holds, {1} as bit 1 ... {9} as bit 9, read as Say
// reads them: a GBK double-byte character is passed over whole, as its trail
// byte may be '{' or '}'.
constexpr unsigned Placeholders(std::string_view text) {
  // Bit n is set for each {n} seen, so {1} and {3} give 0b1010 = 10. Bit 0 stays clear, as '0' is
  // no placeholder digit. A placeholder used twice sets its bit once.
  unsigned found = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only in a GBK build: a byte of 0x81 or more leads a two-byte character, and its trail byte
    // is skipped unread, whatever it is.
    if (CompiledAsGbk && static_cast<unsigned char>(text[i]) >= 0x81) {
      ++i;
      continue;
    }
    // Exactly one digit between the braces: "{10}" is no placeholder, since the byte two after '{'
    // is '0', not '}'. Neither is "{0}" or a lone brace.
    if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '1' && text[i + 1] <= '9') {
      found |= 1u << (text[i + 1] - '0');
      // Steps past the digit and the closing brace; the loop's own increment moves on to the byte
      // after '}'.
      i += 2;
    }
  }
  // Zero for a text with no placeholders, which PlaceholdersAgree accepts when the other text has
  // none either.
  return found;
}

// Both texts of a message take the same arguments, numbered from {1} on
// without a gap, so neither language drops or invents one.
constexpr bool PlaceholdersAgree(std::string_view english, std::string_view chinese) {
  // Compares the two bitmasks, then checks that the bits run from 1 upward without a gap. used >>
  // 1 moves bit 1 to bit 0, and x & (x + 1) is zero only when x is of the form 2^k - 1. For
  // example, {1} and {2} give 6, shifted to 3, and 3 & 4 = 0, so they pass. {1} and {3} give 10,
  // shifted to 5, and 5 & 6 = 4, so they fail.
  const unsigned used = Placeholders(english);
  return used == Placeholders(chinese) && ((used >> 1) & ((used >> 1) + 1)) == 0 && (used & 1u) == 0;
}
// Order does not matter: each text needs only the same set of placeholders.
static_assert(PlaceholdersAgree("{1} and {2}", "{2} 和 {1}"));
// A text that drops an argument fails.
static_assert(!PlaceholdersAgree("{1} and {2}", "{1}"));
// A gap fails even when both texts agree, since {2} would never be filled.
static_assert(!PlaceholdersAgree("{1} and {3}", "{1} 和 {3}"));
// A text that invents an argument fails as well.
static_assert(!PlaceholdersAgree("{1}", "{1}、{2}"));
// A double-byte character whose trail byte is '{' (GBK 0x81 0x7B) hides no
// placeholder.
static_assert(!CompiledAsGbk || !PlaceholdersAgree("{1}", "\x81{1}"));

// Runs PlaceholdersAgree over every row of Texts. A single mismatched row makes the whole check
// false, and the static_assert below then stops the build.
constexpr bool PlaceholdersMatch() {
  for (const MessageText& row : Texts) {
    if (!PlaceholdersAgree(row.English, row.Chinese)) return false;
  }
  return true;
}
static_assert(PlaceholdersMatch(), "a message's two texts must hold the same placeholders, {1} on without a gap");

// The chosen language, shared by every call that says a message. It is empty until first asked or
// set; after that, the stored value is used and PlayerReadsChinese is not asked again.
std::optional<bool> chineseSet;

// Asks PlayerReadsChinese at most once, on the first message said before UseChineseMessages has
// been called, and keeps the answer.
bool Chinese() {
  if (!chineseSet) chineseSet = PlayerReadsChinese();
  return *chineseSet;
}

}  // namespace

// Fixes the language for every later message, replacing any earlier choice or cached answer. After
// this call, PlayerReadsChinese is no longer consulted.
void UseChineseMessages(bool chinese) { chineseSet = chinese; }

// The language that Say writes in, and that PosixUsage uses for the usage text.
Language PlayersLanguage() { return Chinese() ? Language::Chinese : Language::English; }

// The message in the player's language. The arguments fill {1}, {2} and so on in the order given.
std::string Say(Message message, std::initializer_list<std::string_view> arguments) {
  return SayIn(PlayersLanguage(), message, arguments);
}

// Builds the text byte by byte. It looks the row up by the enumerator's value, which TableComplete
// has shown to be the row's position.
std::string SayIn(Language language, Message message, std::initializer_list<std::string_view> arguments) {
  const MessageText& row = Texts[static_cast<std::size_t>(message)];
  // English for any language other than Chinese.
  const std::string_view text = language == Language::Chinese ? row.Chinese : row.English;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A double-byte character is copied whole: its trail byte may be '{'.
    if (static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size()) {
      out += text.substr(i, 2);
      ++i;
      continue;
    }
    // Same placeholder shape as Placeholders reads: '{', one digit 1 to 9, '}'. For example, "{2}"
    // with the arguments {"a", "b"} gives index 1 and writes "b".
    if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const std::size_t index = static_cast<std::size_t>(text[i + 1] - '1');
      // A placeholder with no argument to match is dropped silently. For example, "{3}" said with
      // two arguments writes nothing in its place, and the text around it stays.
      if (index < arguments.size()) out += *(arguments.begin() + index);
      // Skips the digit and the '}'; the loop's increment then passes the placeholder.
      i += 2;
      continue;
    }
    // Every other byte, including a brace that starts no placeholder, is copied as it stands.
    out += text[i];
  }
  return out;
}

}  // namespace Adjustor
