// The settings on the command line, end to end: --show, --export, --import
// and --restore run as a user runs them, with standard output in a file and
// standard error on the terminal, against synthetic game files whose bytes
// and times are compared afterwards.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "AdjustorSession.h"
#include "FileText.h"
#include "xData.h"

namespace AdjustorTest {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int Code = -1;    // the exit code; -1 when the program did not end by itself
  std::string Out;  // standard output
  std::string Err;  // standard error (the terminal), line ends as "\n"
};

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Officer(int number) { return TestTerminal::Utf8FromGbk(xData::OfficerText(static_cast<std::uint16_t>(number))); }

// A file's times, to the nanosecond.
struct Times {
  timespec Write{};
  timespec Access{};
  timespec Change{};  // of the inode: moves with any write, of bytes or of times
};

ino_t InodeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_ino;
}

bool Same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

Times TimesOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return {status.st_mtim, status.st_atim, status.st_ctim};
}

// Nothing was written to the file, neither bytes nor times. (Reading the
// file may move its access time, as the mount's policy has it for every
// reader; that is no write.)
testing::AssertionResult Untouched(const Times& before, const Times& after) {
  if (Same(before.Write, after.Write) && Same(before.Change, after.Change)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the last-write time or the inode's change time moved";
}

// A write put back the times the file had: last write and last access.
testing::AssertionResult TimesKept(const Times& before, const Times& after) {
  if (Same(before.Write, after.Write) && Same(before.Access, after.Access)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the last-write time went from " << before.Write.tv_sec << "."
                                     << before.Write.tv_nsec << " to " << after.Write.tv_sec << "."
                                     << after.Write.tv_nsec << ", the last-access time from " << before.Access.tv_sec
                                     << " to " << after.Access.tv_sec;
}

// Puts the file's times a day back, on an even second, so that a change of
// them cannot hide in the time the test takes.
void SetOldTimes(const std::string& path) {
  const timespec old[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
}

class SettingsActions : public AdjustorSession {
 protected:
  // Runs the program with arguments beside whatever else runs, and waits for
  // its end.
  Ran Run(const std::vector<std::string>& arguments, const std::string& standardInput = {}) {
    TestTerminal::Options options = RunOptions();
    options.Argv.insert(options.Argv.end(), arguments.begin(), arguments.end());
    options.StandardOutput = Root + "/stdout";
    options.StandardInput = standardInput;
    return RunWith(options);
  }

  Ran RunWith(const TestTerminal::Options& options) {
    TestTerminal::Session session(options);
    Ran ran;
    const auto status = session.WaitExit();
    if (status && WIFEXITED(*status)) ran.Code = WEXITSTATUS(*status);
    ran.Out = ReadFile(options.StandardOutput);
    ran.Err = session.Output();
    ran.Err.erase(std::remove(ran.Err.begin(), ran.Err.end(), '\r'), ran.Err.end());
    return ran;
  }

  std::string Path(const std::string& name) const { return Root + "/" + name; }

  // The fingerprint --show ends with, for the game found as usual or named.
  std::string Fingerprint(const std::string& game = {}) {
    std::vector<std::string> arguments = {"--show"};
    if (!game.empty()) arguments.push_back(game);
    const Ran shown = Run(arguments);
    const std::string mark = "\nfingerprint: ";
    const std::size_t at = shown.Out.rfind(mark);
    EXPECT_NE(at, std::string::npos) << shown.Out;
    if (at == std::string::npos) return {};
    std::string fingerprint = shown.Out.substr(at + mark.size());
    if (!fingerprint.empty() && fingerprint.back() == '\n') fingerprint.pop_back();
    return fingerprint;
  }

  // The line an import of an unedited export ends with when the games match.
  std::string SameAs(const std::string& fingerprint) const {
    return "now the same as the exporter's game (fingerprint " + fingerprint + ")";
  }

  // The game file as every command names it: its full path.
  std::string Where() const { return fs::canonical(GameFile).string(); }
  std::string GameLine() const { return "game file: " + Where(); }
};

// The correction in force: its toggle in state A and its ten bytes, as the
// [9] key leaves a game the first time.
std::vector<std::pair<std::uint32_t, std::uint8_t>> CorrectionInForce() {
  std::vector<std::pair<std::uint32_t, std::uint8_t>> bytes;
  for (std::uint32_t index = 0; index < 3; ++index) {
    bytes.emplace_back(GameFileMaker::ToggleOffset + index, GameFileMaker::CorrectionToggleStates[0][index]);
  }
  for (const auto& fixed : GameFileMaker::CorrectionBytes) bytes.emplace_back(fixed.Offset, fixed.Value);
  return bytes;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// --- --show ------------------------------------------------------------------

TEST_F(SettingsActions, ShowPrintsEveryMenuLineWithItsValueAndTheCorrection) {
  GameFileMaker::GameFileLayout layout;
  layout.Positions = {{xData::RulerMayBeStrategist, 0}, {xData::FormationChance, 50}, {xData::RulerSurrendersByte1, 17}, {xData::VardocReceiver, 250}, {xData::MisrelReceiverDistance, 6}, {xData::OskettAge, 7}, {xData::OskettReceiverLow, 88}, {xData::OskettReceiverHigh, 2}, {xData::SpecialKillLow, 14}, {xData::SpecialKillHigh, 3}, {xData::SpecialKillBelowToo, 126}};
  for (const auto& [offset, value] : CorrectionInForce()) layout.Bytes[offset] = value;
  MakeGameFile(layout);
  const auto before = GameBytes();
  const Ran ran = Run({"--show"});
  EXPECT_EQ(ran.Code, 0) << ran.Err;
  EXPECT_EQ(ran.Err, "");
  // The fingerprint closes it: twelve hex digits in three groups.
  const std::size_t last = ran.Out.rfind("fingerprint: ");
  ASSERT_NE(last, std::string::npos) << ran.Out;
  EXPECT_TRUE(std::regex_match(ran.Out.substr(last), std::regex("fingerprint: [0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}\n")))
      << ran.Out.substr(last);
  EXPECT_EQ(ran.Out.substr(0, last), Lines({GameLine(),
                                                 U8(u8"主功能菜单"),
                            U8(u8"[1].君主可任命自己为军师(是)"),
                            U8(u8"[2].进行赏赐不会消耗指令(否)"),
                            U8(u8"[3].武将被俘后不会被剁掉(否)"),
                            U8(u8"[4].战场上学习阵型的几率(50%)"),
                            U8(u8"[5].可重复任命同一个将军位(否)"),
                            U8(u8"[6].在情报中显示隐居的武将(否)"),
                            U8(u8"[7].被灭国的电脑君主必投降(是)"),
                            U8(u8"[9].修正(有援军/智力与政治对调)(已修正)"),
                            U8(u8"武力和必杀"),
                            U8(u8"[1].Vardoc隐藏几点武力(16)"),
                            U8(u8"[2].Vardoc") + Officer(250),
                            U8(u8"[3].Misrel隐藏几点武力(07)"),
                            U8(u8"[4].Misrel这些转移给(异常)"),
                            U8(u8"[5].Oskett几岁起加武力(07)"),
                            U8(u8"[6].每隔几岁加一个点(05)"),
                            U8(u8"[7].Oskett") + Officer(600),
                            U8(u8"[8].必杀不可破的武将(782)"),
                            U8(u8"[9].是否之前的都不可破(是)")}));
  EXPECT_EQ(GameBytes(), before);
  EXPECT_FALSE(fs::exists(GameFile + ".bak")) << "nothing was written, so no backup either";
}

TEST_F(SettingsActions, ShowRunsBesideAnOpenAdjustorAndShowsTheFileNotItsEdits) {
  ASSERT_TRUE(StartAtMainMenu());
  ASSERT_TRUE(SendAndWait("1", MainRows.Answer, YesNo));
  Screen().Send("y");
  ASSERT_TRUE(Screen().WaitForText(MainRows.Line(1), U8(u8"(是)")));
  ASSERT_TRUE(WaitMainMenu());

  const Ran ran = Run({"--show", GameDirectory});
  EXPECT_EQ(ran.Code, 0) << ran.Err;
  EXPECT_NE(ran.Out.find(U8(u8"[1].君主可任命自己为军师(否)\n")), std::string::npos) << ran.Out;
  EXPECT_EQ(ran.Err, "") << "no 'another copy is running': --show takes no lock";

  // The open adjustor goes on as if nothing happened, its edit still there.
  EXPECT_EQ(Screen().RowText(MainRows.Line(1)), U8(u8"                         [1].君主可任命自己为军师(是)"));
  ASSERT_TRUE(SaveExpecting(Saved));
  EXPECT_EQ(PositionInFile(xData::RulerMayBeStrategist), 0);
  ASSERT_TRUE(ExitProgram());
}

#ifdef MAIN_EXE_READS
// The preloaded library counts every byte that the process reads from a file
// named Main.exe: the 8 marker bytes, the 36 bytes a change may write (the 23
// patch bytes and the correction's 13) at the check, the 23 patch bytes again
// at the load, the correction's 13 bytes for the fingerprint, and no mapping or
// stream that it could not count.
TEST_F(SettingsActions, ShowReadsOnlyEightyBytesOfTheGameFile) {
  MakeGameFile();
  TestTerminal::Options options = RunOptions();
  options.Argv.push_back("--show");
  options.StandardOutput = Path("stdout");
  options.Environment.push_back({"LD_PRELOAD", MAIN_EXE_READS});
  options.Environment.push_back({"MAIN_EXE_READS_FILE", Path("reads")});
  const Ran ran = RunWith(options);
  ASSERT_EQ(ran.Code, 0) << ran.Err;
  EXPECT_EQ(ReadFile(Path("reads")), "bytes=80\nopens=3\nmapped=0\nstreams=0\n");
}
#endif

// --- The round trip ----------------------------------------------------------

TEST_F(SettingsActions, AnExportImportedAfterChangesInTheMenuGivesBackTheFirstBytes) {
  GameFileMaker::GameFileLayout layout;
  layout.Positions = {{xData::RewardsKeepCommand, 0}, {xData::FormationChance, 35}, {xData::VardocWarPower, 40}, {xData::VardocReceiver, 100}, {xData::MisrelReceiverDistance, 55}, {xData::OskettAge, 20}, {xData::OskettAgeNegated, 236}, {xData::OskettReceiverLow, 0}, {xData::OskettReceiverHigh, 3}};
  MakeGameFile(layout);
  const auto first = GameBytes();
  const std::string exporters = Fingerprint();

  const Ran exported = Run({"--export", Path("rules.txt")});
  ASSERT_EQ(exported.Code, 0) << exported.Err;
  EXPECT_EQ(exported.Out, "settings of " + Where() + " written to " + fs::canonical(Path("rules.txt")).string() + "\n");

  // Changed in the menus and saved.
  ASSERT_TRUE(StartAtMainMenu());
  ASSERT_TRUE(SendAndWait("2", MainRows.Answer, YesNo));
  Screen().Send("n");
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait("4", MainRows.Answer, U8(u8"(5-95)：")));
  TypeLine("90");
  ASSERT_TRUE(Screen().WaitForText(MainRows.Line(4), U8(u8"(90%)")));
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SaveExpecting(Saved));
  ASSERT_TRUE(ExitProgram());
  ASSERT_NE(GameBytes(), first);

  const Ran imported = Run({"--import", Path("rules.txt")});
  ASSERT_EQ(imported.Code, 0) << imported.Err;
  EXPECT_EQ(imported.Out, Lines({GameLine(), "rewards_keep_command: no -> yes", "formation_learning_percent: 90 -> 35",
                                 "saved to " + Where(), SameAs(exporters)}));
  EXPECT_EQ(GameBytes(), first);
}

TEST_F(SettingsActions, ADryRunPrintsTheChangesAndWritesNothing) {
  MakeGameFile();
  SetOldTimes(GameFile);
  const Times times = TimesOf(GameFile);
  WriteFile(Path("rules.txt"), "oskett_receiver = 600\nspecial_kill_all_before = yes\n");
  const Ran ran = Run({"--import", Path("rules.txt"), "--dry-run"});
  EXPECT_EQ(ran.Code, 0) << ran.Err;
  EXPECT_EQ(ran.Out, Lines({GameLine(), "oskett_receiver: 22 -> 600", "special_kill_all_before: no -> yes",
                            "dry run: nothing was written to " + Where()}));
  EXPECT_TRUE(Untouched(times, TimesOf(GameFile)));
  GameFileMaker::GameFileLayout unchanged;
  std::vector<std::uint8_t> made;
  ASSERT_TRUE(GameFileMaker::MakeGameFileBytes(unchanged, made));
  EXPECT_EQ(GameBytes(), made);
  EXPECT_FALSE(fs::exists(GameFile + ".bak"));
}

// A UTF-16 file with its mark, read from standard input: written through the
// save's careful path, which makes the backup and keeps the times.
TEST_F(SettingsActions, AnImportFromStandardInputWritesThroughTheSavesPath) {
  MakeGameFile();
  const auto original = GameBytes();
  SetOldTimes(GameFile);
  const Times times = TimesOf(GameFile);
  std::string utf16 = "\xFF\xFE";
  for (const char c : std::string("# rules\r\nvardoc_hidden_power = 99\r\n")) {
    utf16 += c;
    utf16 += '\0';
  }
  WriteFile(Path("rules16.txt"), utf16);
  const Ran ran = Run({"--import", "-"}, Path("rules16.txt"));
  ASSERT_EQ(ran.Code, 0) << ran.Err;
  EXPECT_EQ(ran.Out, Lines({GameLine(), "vardoc_hidden_power: 16 -> 99", "saved to " + Where()}));
  EXPECT_TRUE(TimesKept(times, TimesOf(GameFile)));
  EXPECT_EQ(PositionInFile(xData::VardocWarPower), 99);
  EXPECT_EQ(GameBytes(GameFile + ".bak"), original);
}

// --- Refusals: the file stays byte for byte as it was, its times too ---------

struct Refusal {
  const char* Name;
  std::vector<std::string> Arguments;  // "@ROOT@/" stands for the test's directory
  const char* SettingsFile;            // written to @ROOT@/rules.txt; nullptr: none
  const char* Backup;                  // "good", "short" (not the known release), "corrected" (the
                                       // correction in force there) or nullptr: none
  int Code;
  const char* OnStandardError;  // a part of it; "" for nothing at all
  const char* OnStandardOutput;  // a part of it (UTF-8); "" for nothing at all
};

class Refused : public SettingsActions, public testing::WithParamInterface<Refusal> {};

TEST_P(Refused, LeavesTheGameFileAsItWas) {
  const Refusal& refusal = GetParam();
  GameFileMaker::GameFileLayout layout;
  layout.Positions = {{xData::RulerMayBeStrategist, 0}, {xData::MisrelWarPower, 9}};
  MakeGameFile(layout);
  if (refusal.SettingsFile != nullptr) WriteFile(Path("rules.txt"), refusal.SettingsFile);
  if (refusal.Backup != nullptr) {
    GameFileMaker::GameFileLayout backup;
    if (std::string(refusal.Backup) == "short") backup.Size = GameFileMaker::ReleaseSize - 1;
    if (std::string(refusal.Backup) == "corrected") backup.Bytes = {{325957, 155}, {325958, 124}, {325959, 21}};
    MakeGameFile(backup, GameFile + ".bak");
  }
  const auto before = GameBytes();
  SetOldTimes(GameFile);
  const Times times = TimesOf(GameFile);
  const ino_t inode = fs::exists(GameFile) ? InodeOf(GameFile) : 0;
  const std::string backupPath = GameFile + ".bak";
  const bool hasBackup = fs::exists(backupPath);
  if (hasBackup) SetOldTimes(backupPath);
  const std::string backupBytes = hasBackup ? ReadFile(backupPath) : std::string();
  const Times backupTimes = hasBackup ? TimesOf(backupPath) : Times{};
  const ino_t backupInode = hasBackup ? InodeOf(backupPath) : 0;

  std::vector<std::string> arguments;
  for (std::string argument : refusal.Arguments) {
    if (argument.starts_with("@ROOT@/")) argument = Root + argument.substr(6);
    arguments.push_back(argument);
  }
  const Ran ran = Run(arguments);
  EXPECT_EQ(ran.Code, refusal.Code) << ran.Err;
  if (*refusal.OnStandardError == '\0') {
    EXPECT_EQ(ran.Err, "");
  }
  EXPECT_NE(ran.Err.find(refusal.OnStandardError), std::string::npos) << ran.Err;
  if (*refusal.OnStandardOutput == '\0') {
    EXPECT_EQ(ran.Out, "");
  }
  EXPECT_NE(ran.Out.find(refusal.OnStandardOutput), std::string::npos) << ran.Out;
  EXPECT_EQ(ran.Err.find('\x1b'), std::string::npos) << "the terminal is left alone";

  EXPECT_TRUE(Untouched(times, TimesOf(GameFile)));
  EXPECT_EQ(InodeOf(GameFile), inode);
  EXPECT_EQ(GameBytes(), before);
  EXPECT_EQ(fs::exists(backupPath), refusal.Backup != nullptr) << "a refusal makes no backup";
  EXPECT_FALSE(fs::exists(backupPath + ".tmp"));
  if (hasBackup) {
    EXPECT_TRUE(Untouched(backupTimes, TimesOf(backupPath)));
    EXPECT_EQ(InodeOf(backupPath), backupInode);
    EXPECT_EQ(ReadFile(backupPath), backupBytes);
  }
  if (refusal.SettingsFile != nullptr) {
    EXPECT_EQ(ReadFile(Path("rules.txt")), refusal.SettingsFile) << "the settings file as it was";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    testing::Values(
        Refusal{"AWrongLine", {"--import", "@ROOT@/rules.txt"}, "vardoc_hidden_power = 20\nvardoc_power = 3\n", nullptr, 2,
                "/rules.txt:2: unknown name 'vardoc_power'", ""},
        Refusal{"ARepeatedName", {"--import", "@ROOT@/rules.txt"}, "oskett_growth_years = 2\noskett_growth_years = 2\n",
                nullptr, 2, "/rules.txt:2: oskett_growth_years is set again (first on line 1)", ""},
        Refusal{"AValueOutOfRange", {"--import", "@ROOT@/rules.txt"}, "\n\nformation_learning_percent = 96\n", nullptr, 2,
                "/rules.txt:3: formation_learning_percent: 96 is outside the allowed 5-95", ""},
        Refusal{"AValueTheNumberRuleRefuses", {"--import", "@ROOT@/rules.txt"}, "misrel_hidden_power = 4.0\n", nullptr, 2,
                "/rules.txt:1: misrel_hidden_power: '4.0' is not a number", ""},
        Refusal{"OskettsReceiverOnVardocs", {"--import", "@ROOT@/rules.txt"}, "oskett_receiver = 2\n", nullptr, 2,
                "oskett_receiver and vardoc_receiver are both officer 2", ""},
        Refusal{"OskettsReceiverOnMisrels", {"--import", "@ROOT@/rules.txt"}, "misrel_receiver = 30\noskett_receiver = 30\n",
                nullptr, 2, "oskett_receiver and misrel_receiver are both officer 30", ""},
        Refusal{"MisrelsReceiverPushedBeyond255", {"--import", "@ROOT@/rules.txt"}, "vardoc_receiver = 250\n", nullptr, 2,
                "misrel_receiver would be officer 256", ""},
        Refusal{"NoSettingsFile", {"--import", "@ROOT@/missing.txt"}, nullptr, nullptr, 2,
                "there is no settings file '", ""},
        Refusal{"NothingToChange", {"--import", "@ROOT@/rules.txt"}, "ruler_may_be_strategist = yes\nmisrel_hidden_power = 9\n",
                nullptr, 0, "", "nothing to change in "},
        Refusal{"RestoreWithoutBackup", {"--restore"}, nullptr, nullptr, 2, "no usable backup", ""},
        Refusal{"RestoreFromABackupOfAnotherRelease", {"--restore"}, nullptr, "short", 2, "no usable backup", ""},
        Refusal{"RestoreDryRun", {"--restore", "--dry-run"}, nullptr, "good", 0, "",
                "ruler_may_be_strategist: yes -> no\nmisrel_hidden_power: 9 -> 7\n"},
        Refusal{"RestoreDryRunWithTheCorrectionDiffering", {"--restore", "--dry-run"}, nullptr, "corrected", 0, "",
                // The backup holds the toggle alone in state A: partly applied.
                "correction: not in force -> partly applied (3 of its 13 bytes); 3 bytes change\n"},
        Refusal{"ExportToADirectory", {"--export", "@ROOT@/"}, nullptr, nullptr, 2, "/': it is not a file; nothing was written", ""},
        Refusal{"AWrongCommandLine", {"--import"}, nullptr, nullptr, 2, "--import needs a FILE", ""},
        // The game file and its backup are never an export's target, nor is
        // any file the program did not write as a settings file.
        Refusal{"ExportOntoTheGameFile", {"--export", "@ROOT@/game/Main.exe"}, nullptr, nullptr, 2,
                "/game/Main.exe': it is the game file; nothing was written", ""},
        Refusal{"ExportOntoTheGameFileByAnotherPath", {"--export", "@ROOT@/game/../game/./Main.exe"}, nullptr, nullptr, 2,
                "it is the game file", ""},
        Refusal{"ExportOntoTheBackup", {"--export", "@ROOT@/game/Main.exe.bak"}, nullptr, "good", 2,
                "it is the game file's backup", ""},
        Refusal{"ExportWhereTheBackupWillBe", {"--export", "@ROOT@/game/MAIN.exe.BAK"}, nullptr, nullptr, 2,
                "it is the game file's backup", ""},
        Refusal{"ExportOntoTheBackupsTemporaryCopy", {"--export", "@ROOT@/game/Main.exe.bak.tmp"}, nullptr, nullptr, 2,
                "it is the game file's backup (or its temporary copy)", ""},
        Refusal{"ExportOntoAFileItDidNotWrite", {"--export", "@ROOT@/rules.txt"}, "my notes\nformation = 5\n", nullptr, 2,
                "/rules.txt': it exists and is not a settings file this program wrote (its first line tells)", ""},
        // A shared file's bytes never reach the terminal raw.
        Refusal{"EscapeSequencesInTheFile", {"--import", "@ROOT@/rules.txt"}, "\x1b]2;X\a\x1b[31mred = 1\n", nullptr, 2,
                "/rules.txt:1: unknown name '?]2;X??[31mred'", ""},
        Refusal{"ImportOfTheGameFile", {"--import", "@ROOT@/game/Main.exe"}, nullptr, nullptr, 2,
                "/game/Main.exe' is too large for a settings file", ""},
        Refusal{"ImportOfNoText", {"--import", "@ROOT@/rules.txt"}, "formation_learning_percent = \x80\x80\x80\n", nullptr, 2,
                "/rules.txt' is not a settings file: it is not text", ""},
        Refusal{"ImportOfADirectory", {"--import", "@ROOT@/game"}, nullptr, nullptr, 2, "/game' is a directory", ""},
        Refusal{"ImportOfADevice", {"--import", "/dev/zero"}, nullptr, nullptr, 2, "'/dev/zero' is not a file", ""},
        Refusal{"CorrectionNoWithoutBackup", {"--import", "@ROOT@/rules.txt"}, "correction = no\n", nullptr, 0, "",
                "nothing to change"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.Name); });

TEST_F(SettingsActions, AGameFileOfAnotherReleaseIsOneLineOnStandardErrorAndTwo) {
  GameFileMaker::GameFileLayout other;
  other.SecondMarker = "koei";
  MakeGameFile(other);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--show"}, {"--export", "-"}, {"--restore"}}) {
    const Ran ran = Run(arguments);
    EXPECT_EQ(ran.Code, 2) << arguments[0];
    EXPECT_EQ(std::count(ran.Err.begin(), ran.Err.end(), '\n'), 1) << ran.Err;
    EXPECT_NE(ran.Err.find("is not the known release of Main.exe"), std::string::npos) << ran.Err;
    EXPECT_EQ(ran.Out, "");
  }
  fs::remove(GameFile);
  const Ran missing = Run({"--show"});
  EXPECT_EQ(missing.Code, 2);
  // Where the search looked, and how to name the game instead.
  EXPECT_EQ(missing.Err, "tervas-adjustor: no Main.exe found; looked in " + GameDirectory + "/, " + Root +
                             "/, the working directory; name the game directory on the command line: "
                             "tervas-adjustor GAME-DIR\n");
}

TEST_F(SettingsActions, AFileFullOfWrongLinesGivesTwentyLinesAndACount) {
  MakeGameFile();
  std::string text;
  for (int line = 0; line < 35; ++line) text += "\x1b[2Jwrong line " + std::to_string(line) + "\n";
  WriteFile(Path("rules.txt"), text);
  const Ran ran = Run({"--import", Path("rules.txt")});
  EXPECT_EQ(ran.Code, 2);
  EXPECT_EQ(std::count(ran.Err.begin(), ran.Err.end(), '\n'), 22) << ran.Err;
  EXPECT_NE(ran.Err.find("rules.txt:20: expected \"name = value\" or a # comment\nand 15 more\n"), std::string::npos) << ran.Err;
  EXPECT_EQ(ran.Err.find('\x1b'), std::string::npos);

  WriteFile(Path("large.txt"), std::string(300 * 1024, '#'));
  const Ran large = Run({"--import", Path("large.txt")});
  EXPECT_EQ(large.Code, 2);
  EXPECT_NE(large.Err.find("large.txt' is too large for a settings file"), std::string::npos) << large.Err;

  const Ran fromInput = Run({"--import", "-"}, Path("rules.txt"));
  EXPECT_NE(fromInput.Err.find("standard input:1: expected"), std::string::npos) << fromInput.Err;
}

// A Chinese player reads the messages in Chinese; names, values and paths
// stay as they are.
TEST_F(SettingsActions, AChinesePlayerReadsChineseMessages) {
  MakeGameFile();
  const auto before = GameBytes();
  WriteFile(Path("rules.txt"), "formation_learning_percent = 96\nvardoc_hiden_power = 3\n");
  for (const char* file : {"rules.txt", "game/Main.exe.bak"}) {
    TestTerminal::Options options = RunOptions();
    options.Argv.insert(options.Argv.end(), {std::string(file) == "rules.txt" ? "--import" : "--export", Path(file)});
    options.StandardOutput = Path("stdout");
    options.Environment.push_back({"LC_ALL", ""});
    options.Environment.push_back({"LC_MESSAGES", "zh_CN.UTF-8"});
    const Ran ran = RunWith(options);
    EXPECT_EQ(ran.Code, 2);
    if (std::string(file) == "rules.txt") {
      EXPECT_EQ(ran.Err, Path("rules.txt") + U8(u8":1: formation_learning_percent：96 超出允许的范围 5-95\n") + Path("rules.txt") +
                             U8(u8":2: 未知的名称“vardoc_hiden_power”（是否应为 vardoc_hidden_power？）\n"
                                u8"tervas-adjustor: 没有写入任何内容\n"));
    } else {
      EXPECT_EQ(ran.Err, U8(u8"tervas-adjustor: 不能导出到“") + Path(file) +
                             U8(u8"”：它是游戏文件的备份（或其临时文件）；没有写入任何内容\n"));
    }
  }
  EXPECT_EQ(GameBytes(), before);
  EXPECT_FALSE(fs::exists(GameFile + ".bak"));

  // The fingerprint and the correction partly applied, in Chinese; the
  // fingerprint itself is the same in every language.
  GameFileMaker::GameFileLayout partly;
  partly.Bytes = {{GameFileMaker::ToggleOffset, 155}};
  MakeGameFile(partly);
  const std::string fingerprint = Fingerprint();
  TestTerminal::Options show = RunOptions();
  show.Argv.push_back("--show");
  show.StandardOutput = Path("stdout");
  show.Environment.push_back({"LC_ALL", ""});
  show.Environment.push_back({"LC_MESSAGES", "zh_CN.UTF-8"});
  const Ran shown = RunWith(show);
  EXPECT_EQ(shown.Code, 0) << shown.Err;
  EXPECT_NE(shown.Out.find(U8(u8"(已修正) 部分修正（13个字节中的1个）\n")), std::string::npos) << shown.Out;
  EXPECT_TRUE(shown.Out.ends_with(U8(u8"\n指纹：") + fingerprint + "\n")) << shown.Out;

  // "no" without a backup names the state as it is, not as in force.
  WriteFile(Path("no.txt"), "correction = no\n");
  TestTerminal::Options undo = show;
  undo.Argv.back() = "--import";
  undo.Argv.push_back(Path("no.txt"));
  const Ran refused = RunWith(undo);
  EXPECT_EQ(refused.Code, 2);
  EXPECT_NE(refused.Err.find(U8(u8"correction = no：修正的状态是“部分修正（13个字节中的1个）”，而“")), std::string::npos)
      << refused.Err;
}

// Names with Chinese characters, as the system gives them in a UTF-8
// terminal, are quoted as they are in every line: the game file, the export
// and a settings file that is missing. Control bytes in a name show as '?'.
TEST_F(SettingsActions, ChineseNamesAreQuotedAsTheyAreAndControlBytesAsQuestionMarks) {
  const std::string folder = Path(U8(u8"游戏"));
  fs::create_directory(folder);
  MakeGameFile({}, folder + "/Main.exe");
  const std::string game = fs::canonical(folder).string() + "/Main.exe";
  const std::string rules = fs::canonical(Root).string() + U8(u8"/规则.txt");
  const Ran exported = Run({"--export", rules, folder});
  EXPECT_EQ(exported.Code, 0) << exported.Err;
  EXPECT_EQ(exported.Out, "settings of " + game + " written to " + rules + "\n");
  const Ran imported = Run({"--import", rules, folder});
  EXPECT_EQ(imported.Code, 0) << imported.Err;
  EXPECT_EQ(imported.Out, "game file: " + game + "\nnothing to change in " + game + "; it was not written\n" +
                              SameAs(Fingerprint(folder)) + "\n");
  const Ran missing = Run({"--import", Path(U8(u8"无\x1b[31m.txt")), folder});
  EXPECT_EQ(missing.Code, 2);
  EXPECT_EQ(missing.Err, "tervas-adjustor: there is no settings file '" + Path(U8(u8"无?[31m.txt")) + "'\n");
}

// --- The correction travels --------------------------------------------------

TEST_F(SettingsActions, TheCorrectionTravelsWithTheSettings) {
  // A corrected game exports "correction = yes"...
  GameFileMaker::GameFileLayout corrected;
  for (const auto& [offset, value] : CorrectionInForce()) corrected.Bytes[offset] = value;
  MakeGameFile(corrected);
  const std::string exporters = Fingerprint();
  const Ran exported = Run({"--export", "-"});
  ASSERT_EQ(exported.Code, 0) << exported.Err;
  EXPECT_NE(exported.Out.find("\ncorrection = yes\n"), std::string::npos) << exported.Out;
  WriteFile(Path("rules.txt"), exported.Out);

  // ... which applies it to a game without it, through the change protocol.
  MakeGameFile();
  const auto original = GameBytes();
  const Ran dry = Run({"--import", Path("rules.txt"), "--dry-run"});
  EXPECT_EQ(dry.Code, 0) << dry.Err;
  EXPECT_EQ(dry.Out, Lines({GameLine(), "correction: not in force -> in force; 13 bytes change", "dry run: nothing was written to " + Where(),
                            "the game would then be the same as the exporter's (fingerprint " + exporters + ")"}));
  EXPECT_EQ(GameBytes(), original);
  SetOldTimes(GameFile);
  const Times times = TimesOf(GameFile);
  const Ran imported = Run({"--import", Path("rules.txt")});
  ASSERT_EQ(imported.Code, 0) << imported.Err;
  EXPECT_EQ(imported.Out, Lines({GameLine(), "correction: not in force -> in force; 13 bytes change", "saved to " + Where(), SameAs(exporters)}));
  EXPECT_TRUE(TimesKept(times, TimesOf(GameFile)));
  EXPECT_EQ(Fingerprint(), exporters);
  EXPECT_EQ(GameBytes(GameFile + ".bak"), original);
  const auto after = GameBytes();
  EXPECT_EQ(after[GameFileMaker::ToggleOffset], 155);
  for (const auto& fixed : xData::CorrectionBytes) EXPECT_EQ(after[fixed.Offset], fixed.Value) << fixed.Offset;
  EXPECT_NE(Run({"--show"}).Out.find(U8(u8"(已修正)")), std::string::npos);

  // "correction = no" undoes its 13 bytes from the backup, as --restore would.
  WriteFile(Path("undo.txt"), "correction = no\n");
  const Ran undone = Run({"--import", Path("undo.txt")});
  ASSERT_EQ(undone.Code, 0) << undone.Err;
  EXPECT_EQ(undone.Out, Lines({GameLine(), "correction: in force -> not in force; 13 bytes change", "saved to " + Where()}));
  EXPECT_EQ(GameBytes(), original);

  // Without a usable backup it is refused, and nothing changes.
  ASSERT_EQ(Run({"--import", Path("rules.txt")}).Code, 0);
  fs::remove(GameFile + ".bak");
  const auto correctedBytes = GameBytes();
  const Times correctedTimes = TimesOf(GameFile);
  const Ran refused = Run({"--import", Path("undo.txt")});
  EXPECT_EQ(refused.Code, 2);
  EXPECT_NE(refused.Err.find("correction = no: the correction is in force and '"), std::string::npos) << refused.Err;
  EXPECT_NE(refused.Err.find("/Main.exe.bak' holds no copy without it"),
            std::string::npos)
      << refused.Err;
  EXPECT_EQ(GameBytes(), correctedBytes);
  EXPECT_TRUE(Untouched(correctedTimes, TimesOf(GameFile)));
  EXPECT_FALSE(fs::exists(GameFile + ".bak"));
}

// --- Dry runs ----------------------------------------------------------------

// A dry run lists every byte the real run would change, the form the menus
// write included, and fails where the real run fails: a read-only game file,
// a lock held by another program. It writes nothing either way.
TEST_F(SettingsActions, ADryRunListsEveryChangeAndFailsAsTheRealRunWould) {
  GameFileMaker::GameFileLayout odd;
  odd.Positions = {{xData::SecludedShownByte2, 7}};
  MakeGameFile(odd);
  const auto before = GameBytes();
  WriteFile(Path("rules.txt"), "show_secluded_officers = no\nvardoc_hidden_power = 20\n");
  const std::vector<std::string> changes = {GameLine(), "show_secluded_officers: 1 byte put in its usual form",
                                            "vardoc_hidden_power: 16 -> 20"};

  ASSERT_EQ(::chmod(GameFile.c_str(), 0444), 0);
  const Ran readOnlyDry = Run({"--import", Path("rules.txt"), "--dry-run"});
  EXPECT_EQ(readOnlyDry.Code, 2);
  EXPECT_NE(readOnlyDry.Err.find("(read-only, or no permission to write it)"), std::string::npos) << readOnlyDry.Err;
  const Ran readOnly = Run({"--import", Path("rules.txt")});
  EXPECT_EQ(readOnly.Code, 2) << readOnly.Out;
  EXPECT_EQ(GameBytes(), before);
  ASSERT_EQ(::chmod(GameFile.c_str(), 0644), 0);

  const int held = ::open(GameFile.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const Ran lockedDry = Run({"--import", Path("rules.txt"), "--dry-run"});
  EXPECT_EQ(lockedDry.Code, 2);
  EXPECT_NE(lockedDry.Err.find("another program holds a lock on it"), std::string::npos) << lockedDry.Err;
  const Ran locked = Run({"--import", Path("rules.txt")});
  EXPECT_EQ(locked.Code, 2);
  ::close(held);
  EXPECT_EQ(GameBytes(), before);
  EXPECT_FALSE(fs::exists(GameFile + ".bak"));

  const Ran dry = Run({"--import", Path("rules.txt"), "--dry-run"});
  EXPECT_EQ(dry.Code, 0) << dry.Err;
  std::vector<std::string> dryLines = changes;
  dryLines.push_back("dry run: nothing was written to " + Where());
  EXPECT_EQ(dry.Out, Lines(dryLines));
  const Ran real = Run({"--import", Path("rules.txt")});
  EXPECT_EQ(real.Code, 0) << real.Err;
  std::vector<std::string> realLines = changes;
  realLines.push_back("saved to " + Where());
  EXPECT_EQ(real.Out, Lines(realLines));
  EXPECT_EQ(PositionInFile(xData::SecludedShownByte2), 158);
}

// --- A settings file dropped onto the program --------------------------------

// Its only argument is a file that begins as every export does: the game is
// found as usual, the changes are shown, and they are written only on Y.
TEST_F(SettingsActions, ADroppedSettingsFileShowsItsChangesAndAsks) {
  MakeGameFile();
  const auto before = GameBytes();
  WriteFile(Path("rules.txt"), "# Tervaskolmirand Adjustor settings\r\nvardoc_hidden_power = 30\r\n");
  const std::vector<std::string> changes = {GameLine(), "vardoc_hidden_power: 16 -> 30"};

  WriteFile(Path("no"), "n\n");
  const Ran refused = Run({Path("rules.txt")}, Path("no"));
  EXPECT_EQ(refused.Code, 0) << refused.Err;
  EXPECT_EQ(refused.Out, Lines(changes) + "Write these changes into " + Where() + "? (Y=yes, N=no) nothing was written to " +
                             Where() + "\n");
  EXPECT_EQ(GameBytes(), before);
  EXPECT_FALSE(fs::exists(GameFile + ".bak"));

  WriteFile(Path("yes"), "y\n");
  const Ran accepted = Run({Path("rules.txt")}, Path("yes"));
  EXPECT_EQ(accepted.Code, 0) << accepted.Err;
  EXPECT_EQ(accepted.Out, Lines(changes) + "Write these changes into " + Where() + "? (Y=yes, N=no) saved to " + Where() + "\n");
  EXPECT_EQ(PositionInFile(xData::VardocWarPower), 30);
}

// An export edited and saved again as UTF-16 (Notepad's "Unicode", little
// or big endian) is still known by its first line when dropped, not taken
// for a game file; /export may replace it too.
TEST_F(SettingsActions, ADroppedSettingsFileSavedAsUtf16IsStillASettingsFile) {
  MakeGameFile();
  const std::string text = "# Tervaskolmirand Adjustor settings\r\nvardoc_hidden_power = 30\r\n";
  for (const bool bigEndian : {false, true}) {
    std::string utf16 = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text) utf16 += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    WriteFile(Path("rules.txt"), utf16);
    WriteFile(Path("no"), "n\n");
    const Ran refused = Run({Path("rules.txt")}, Path("no"));
    EXPECT_EQ(refused.Code, 0) << refused.Err;
    EXPECT_NE(refused.Out.find("vardoc_hidden_power: 16 -> 30"), std::string::npos) << refused.Out << refused.Err;
    const Ran exported = Run({"--export", Path("rules.txt")});
    EXPECT_EQ(exported.Code, 0) << exported.Err;
  }
}

// --- Round trips -------------------------------------------------------------

// A game that holds values the menus cannot set (another tool's, or a
// Misrel receiver equal to Vardoc's, which the save allows) exports them as
// they are, with a warning, and reads that export back as a no-op.
// Under a file-size limit below the export's length the export fails with
// its message, the earlier export stays whole and no temporary file is left,
// instead of the run ending by SIGXFSZ halfway through the text.
TEST_F(SettingsActions, AFileSizeLimitFailsTheExportAndLeavesTheEarlierOneWhole) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit is not installed";
  MakeGameFile();
  const fs::path folder = Path("exports");
  fs::create_directory(folder);
  const std::string file = (folder / "rules.txt").string();
  ASSERT_EQ(Run({"--export", file}).Code, 0);
  const std::string earlier = ReadFile(file);
  ASSERT_GT(earlier.size(), 1000u);
  TestTerminal::Options options = RunOptions();
  options.Argv.insert(options.Argv.begin(), {"/usr/bin/prlimit", "--fsize=1000"});
  options.Argv.insert(options.Argv.end(), {"--export", file});
  options.StandardOutput = Root + "/stdout";
  const Ran ran = RunWith(options);
  EXPECT_EQ(ran.Code, 2) << ran.Err;
  EXPECT_NE(ran.Err.find("cannot write the settings to '" + file + "'; it is as it was"), std::string::npos) << ran.Err;
  EXPECT_EQ(ReadFile(file), earlier);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"rules.txt"});
}

// Under a file-size limit the dry run says what the real run then meets:
// below the highest byte to write, both fail, nothing written; below the
// game file's size only, the backup cannot be made, which both say before
// the change.
TEST_F(SettingsActions, ADryRunUnderAFileSizeLimitFailsOrWarnsAsTheRealRun) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit is not installed";
  struct Case {
    const char* Limit;
    int Code;
    const char* Said;
  };
  const Case cases[] = {
      {"--fsize=500000", 2, "tervas-adjustor: file-size limit: offset 667895 cannot be written\n"},
      {"--fsize=800000", 0, "tervas-adjustor: no backup: --restore cannot undo this change\n"},
  };
  WriteFile(Path("rules.txt"), "formation_learning_percent = 40\n");
  for (const Case& c : cases) {
    for (const bool dry : {true, false}) {
      SCOPED_TRACE(std::string(c.Limit) + (dry ? " dry run" : " real run"));
      MakeGameFile();
      const auto before = GameBytes();
      TestTerminal::Options options = RunOptions();
      options.Argv.insert(options.Argv.begin(), {"/usr/bin/prlimit", c.Limit});
      options.Argv.insert(options.Argv.end(), {"--import", Path("rules.txt")});
      if (dry) options.Argv.push_back("--dry-run");
      options.StandardOutput = Root + "/stdout";
      const Ran ran = RunWith(options);
      EXPECT_EQ(ran.Code, c.Code) << ran.Err;
      EXPECT_NE(ran.Err.find(c.Said), std::string::npos) << ran.Err;
      EXPECT_EQ(ran.Err.find(c.Said), ran.Err.rfind(c.Said)) << "said once: " << ran.Err;
      if (dry || c.Code != 0) {
        EXPECT_EQ(GameBytes(), before);
      }
      EXPECT_FALSE(fs::exists(GameFile + ".bak"));
    }
  }
}

TEST_F(SettingsActions, AnExportReadsBackIntoItsGameWhateverTheGameHolds) {
  GameFileMaker::GameFileLayout odd;
  odd.Positions = {{xData::FormationChance, 200}, {xData::MisrelReceiverDistance, 0}, {xData::OskettYearsPerPoint, 0},
                   {xData::SecludedShownByte3, 1}};
  MakeGameFile(odd);
  SetOldTimes(GameFile);
  const Times times = TimesOf(GameFile);
  const auto before = GameBytes();
  const Ran exported = Run({"--export", Path("rules.txt")});
  ASSERT_EQ(exported.Code, 0) << exported.Err;
  EXPECT_NE(exported.Err.find("formation_learning_percent = 200 is a value the menus cannot set"), std::string::npos) << exported.Err;
  EXPECT_NE(exported.Err.find("misrel_receiver = 2 is a value the menus cannot set"), std::string::npos) << exported.Err;
  EXPECT_NE(exported.Err.find("show_secluded_officers holds bytes of neither yes nor no"), std::string::npos) << exported.Err;
  const Ran imported = Run({"--import", Path("rules.txt")});
  EXPECT_EQ(imported.Code, 0) << imported.Err;
  EXPECT_EQ(imported.Out, Lines({GameLine(), "nothing to change in " + Where() + "; it was not written", SameAs(Fingerprint())}));
  EXPECT_EQ(GameBytes(), before);
  EXPECT_TRUE(Untouched(times, TimesOf(GameFile)));

  // The export is replaced whole by the next one: a file it wrote itself.
  const Ran again = Run({"--export", Path("rules.txt")});
  EXPECT_EQ(again.Code, 0) << again.Err;
  for (const auto& entry : fs::directory_iterator(Root)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".rules.txt")) << "a temporary file left: " << entry.path();
  }
}

// --- --restore ---------------------------------------------------------------

// Every change the adjustor can make, undone: settings saved from the menu
// and the correction applied, all put back from the backup that the first
// change made, byte for byte, the times as they were.
TEST_F(SettingsActions, RestorePutsBackEverySettingAndTheCorrection) {
  MakeGameFile();
  const auto original = GameBytes();
  SetOldTimes(GameFile);

  ASSERT_TRUE(StartAtMainMenu());
  ASSERT_TRUE(SendAndWait("9", MainRows.Answer, U8(u8"修正会立即保存，确认？(Y=是，N=否)")));
  ASSERT_TRUE(SendAndWait("y", MainRows.Answer, U8(u8"已完成相关修正")));
  Screen().Send(Enter);
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SendAndWait("6", MainRows.Answer, YesNo));
  Screen().Send("y");
  ASSERT_TRUE(Screen().WaitForText(MainRows.Line(6), U8(u8"(是)")));
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(SaveExpecting(Saved));
  ASSERT_TRUE(ExitProgram());
  ASSERT_NE(GameBytes(), original);

  const Ran ran = Run({"--restore"});
  ASSERT_EQ(ran.Code, 0) << ran.Err;
  EXPECT_EQ(ran.Out, Lines({GameLine(), "show_secluded_officers: yes -> no", "correction: in force -> not in force; 13 bytes change",
                            "restored from the backup into " + Where()}));
  EXPECT_EQ(TimesOf(GameFile).Write.tv_sec, 1700000000) << "the times of the start, kept through every change";
  EXPECT_EQ(GameBytes(), original);
  EXPECT_EQ(GameBytes(GameFile + ".bak"), original) << "the backup stays as it was";

  const Ran again = Run({"--restore"});
  EXPECT_EQ(again.Code, 0);
  EXPECT_EQ(again.Out, Lines({GameLine(), "nothing to change in " + Where() + "; it was not written"}));
}

// A game whose correction bytes differ from the backup's in only some
// places (the toggle's first byte the same, its other two and some of the
// ten bytes not) gets all thirteen back.
TEST_F(SettingsActions, RestoreBringsBackEveryCorrectionByteWhenOnlySomeDiffer) {
  GameFileMaker::GameFileLayout game;
  game.Bytes = {{325958, 0x11}, {325959, 0x22}};
  for (std::size_t step : {0u, 4u, 9u}) game.Bytes[xData::CorrectionBytes[step].Offset] = 0x33;
  MakeGameFile(game);
  MakeGameFile({}, GameFile + ".bak");
  ASSERT_EQ(GameBytes()[325957], GameBytes(GameFile + ".bak")[325957]);
  ASSERT_NE(GameBytes(), GameBytes(GameFile + ".bak"));

  const Ran ran = Run({"--restore"});
  ASSERT_EQ(ran.Code, 0) << ran.Err;
  EXPECT_NE(ran.Out.find("; 5 bytes change\n"), std::string::npos) << ran.Out;
  EXPECT_EQ(GameBytes(), GameBytes(GameFile + ".bak"));
}

// --- Standard output that does not arrive -----------------------------------

// What an option writes to standard output must arrive, as the common
// command-line tools check at their end: closed (">&-") or on a full device,
// one line on standard error says so and why, and the run ends with 1. Where
// the game file was changed, the line says that the change was made and only
// its report was lost. A dropped settings file whose changes and question
// did not arrive writes nothing, though Y is typed. The cases run in order:
// the import makes the change that the restore undoes.
TEST_F(SettingsActions, StandardOutputThatCannotBeWrittenIsAnError) {
  MakeGameFile();
  WriteFile(Path("rules.txt"), "vardoc_hidden_power = 42\n");
  WriteFile(Path("dropped.txt"), "# Tervaskolmirand Adjustor settings\nvardoc_hidden_power = 42\n");
  WriteFile(Path("yes"), "y\n");
  const std::string closed = "tervas-adjustor: cannot write to standard output (it is closed)\n";
  const std::string full = "(no space left on the device, or a file-size limit)\n";
  const std::string changed = "tervas-adjustor: the change to " + Where() +
                              " was made, but its report could not be written to standard output ";
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    bool Closed;  // else /dev/full
    const char* Messages;  // LC_MESSAGES
    std::string Err;       // the whole of standard error
    bool Changes;          // the game file changes
  };
  const Case cases[] = {
      // The game file read is named on standard error, beside the export.
      {"ExportToClosed", {"--export", "-"}, true, "", GameLine() + "\n" + closed, false},
      {"ShowToFull", {"--show"}, false, "", "tervas-adjustor: cannot write to standard output " + full, false},
      {"HelpToFull", {"--help"}, false, "", "tervas-adjustor: cannot write to standard output " + full, false},
      {"DryRunToClosed", {"--import", Path("rules.txt"), "--dry-run"}, true, "", closed, false},
      {"ShowToClosedInChinese", {"--show"}, true, "zh_CN.UTF-8",
       U8(u8"tervas-adjustor: 无法写入标准输出（标准输出已关闭）\n"), false},
      {"DroppedFileToClosed", {Path("dropped.txt")}, true, "", closed, false},
      {"DroppedFileToFull", {Path("dropped.txt")}, false, "", "tervas-adjustor: cannot write to standard output " + full,
       false},
      {"ImportToFull", {"--import", Path("rules.txt")}, false, "", changed + full, true},
      {"RestoreToClosed", {"--restore"}, true, "", changed + "(it is closed)\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto before = GameBytes();
    TestTerminal::Options options = RunOptions();
    options.Argv.insert(options.Argv.end(), c.Arguments.begin(), c.Arguments.end());
    options.StandardInput = Path("yes");  // what a dropped file's question reads
    if (c.Closed) {
      // Started by a shell that closes standard output first.
      options.Argv.insert(options.Argv.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" >&-"});
    } else {
      options.StandardOutput = "/dev/full";
    }
    options.Environment.push_back({"LC_MESSAGES", c.Messages});
    options.Environment.push_back({"LC_ALL", ""});
    // Not RunWith: /dev/full reads as endless zeros.
    TestTerminal::Session session(options);
    const auto status = session.WaitExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
    std::string err = session.Output();
    err.erase(std::remove(err.begin(), err.end(), '\r'), err.end());
    EXPECT_EQ(err, c.Err);
    EXPECT_EQ(GameBytes() != before, c.Changes);
  }
  EXPECT_EQ(PositionInFile(xData::VardocWarPower), 16) << "the restore put the byte back";
}

// A reader that takes the first line only and ends (head -1) got all it
// asked for: the run ends in order, with nothing on standard error.
TEST_F(SettingsActions, AShowPipedIntoHeadEndsWithoutAnError) {
  MakeGameFile();
  TestTerminal::Options options = RunOptions();
  options.Argv = {"/bin/sh", "-c", "{ \"$0\" --show; echo $? > \"$1\"; } | head -1", Program, Path("code")};
  options.StandardOutput = Path("stdout");
  const Ran ran = RunWith(options);
  EXPECT_EQ(ran.Code, 0);
  EXPECT_EQ(ran.Err, "");
  EXPECT_EQ(ran.Out, GameLine() + "\n");
  EXPECT_EQ(ReadFile(Path("code")), "0\n");
}

// --- Export through a symbolic link ----------------------------------------------

// An export named through a symbolic link (or a chain of them) writes into
// the file the link leads to, replaced whole beside it, and every link
// stays as it was; the refusals of a target apply to the name a link leads
// to, and a link that leads to no file is refused. Nothing else appears in
// either folder.
TEST_F(SettingsActions, AnExportThroughASymbolicLinkWritesTheFileItLeadsTo) {
  MakeGameFile();
  const std::string exportText = Run({"--export", "-"}).Out;
  ASSERT_EQ(exportText.rfind("# Tervaskolmirand Adjustor settings\n", 0), 0u);
  const std::string earlier = "# Tervaskolmirand Adjustor settings\nformation_learning_percent = 5\n";
  struct Link {
    const char* Name;  // in the links' folder
    std::string To;    // as the link holds it
  };
  struct Case {
    const char* Name;
    std::vector<Link> Links;  // the first is the one exported to
    const char* Written;      // the file the export lands in (in "out/"), or nullptr: refused
    const char* Err;          // a part of standard error; "" for none
  };
  const std::string game = GameFile;
  const Case cases[] = {
      {"ToAnEarlierExportElsewhere", {{"link.txt", "../out/rules.txt"}}, "rules.txt", ""},
      {"ThroughAChainOfLinks", {{"link.txt", "second.txt"}, {"second.txt", Path("out/rules.txt")}}, "rules.txt", ""},
      {"ToTheGameFile", {{"link.txt", game}}, nullptr, "/links/link.txt': it is the game file; nothing was written"},
      {"ToTheBackupNotMadeYet", {{"link.txt", game + ".bak"}}, nullptr, "it is the game file's backup"},
      {"ToAFileItDidNotWrite", {{"link.txt", "../out/notes.txt"}}, nullptr,
       "it exists and is not a settings file this program wrote"},
      {"Dangling", {{"link.txt", "../out/missing.txt"}}, nullptr,
       "/links/link.txt': it is a symbolic link that leads to no file ('"},
      {"GoingRound", {{"link.txt", "second.txt"}, {"second.txt", "link.txt"}}, nullptr,
       "it is a symbolic link that leads to no file"},
  };
  const auto listing = [](const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(Path("links"));
    fs::remove_all(Path("out"));
    fs::create_directory(Path("links"));
    fs::create_directory(Path("out"));
    WriteFile(Path("out/rules.txt"), earlier);
    WriteFile(Path("out/notes.txt"), "my notes\n");
    for (const Link& link : c.Links) fs::create_symlink(link.To, Path("links/") + link.Name);
    const auto links = listing(Path("links"));
    const auto out = listing(Path("out"));
    const Ran ran = Run({"--export", Path("links/link.txt")});
    EXPECT_EQ(ran.Code, c.Written != nullptr ? 0 : 2) << ran.Err;
    if (*c.Err == '\0') {
      EXPECT_EQ(ran.Err, "");
    } else {
      EXPECT_NE(ran.Err.find(c.Err), std::string::npos) << ran.Err;
    }
    for (const Link& link : c.Links) {
      EXPECT_TRUE(fs::is_symlink(Path("links/") + link.Name)) << link.Name;
      EXPECT_EQ(fs::read_symlink(Path("links/") + link.Name).string(), link.To) << link.Name;
    }
    EXPECT_EQ(ReadFile(Path("out/rules.txt")), c.Written != nullptr ? exportText : earlier);
    EXPECT_EQ(ReadFile(Path("out/notes.txt")), "my notes\n");
    EXPECT_EQ(listing(Path("links")), links);
    EXPECT_EQ(listing(Path("out")), out);
    EXPECT_FALSE(fs::exists(game + ".bak"));
  }
}

// --- Every state travels; the fingerprint proves it --------------------------

// The 36 rule bytes of a game file: the 23 patch bytes, the correction's
// toggle and its ten bytes.
std::vector<std::uint8_t> RuleBytesIn(const std::vector<std::uint8_t>& file) {
  std::vector<std::uint8_t> bytes;
  for (const auto& point : GameFileMaker::ReleasePatchPoints) bytes.push_back(file.at(point.Offset));
  for (std::uint32_t index = 0; index < 3; ++index) bytes.push_back(file.at(GameFileMaker::ToggleOffset + index));
  for (const auto& fixed : GameFileMaker::CorrectionBytes) bytes.push_back(file.at(fixed.Offset));
  return bytes;
}

// The correction with its ten bytes corrected and its toggle back in state B,
// as the [9] key confirmed twice leaves it.
std::map<std::uint32_t, std::uint8_t> CorrectionTwice() {
  std::map<std::uint32_t, std::uint8_t> bytes;
  for (const auto& [offset, value] : CorrectionInForce()) bytes[offset] = value;
  for (std::uint32_t index = 0; index < 3; ++index) {
    bytes[GameFileMaker::ToggleOffset + index] = GameFileMaker::CorrectionToggleStates[1][index];
  }
  return bytes;
}

// Each state the menus cannot make, exported and imported into a fresh game:
// the same 36 bytes and the same fingerprint afterwards, said by the import.
TEST_F(SettingsActions, EveryStateTheMenusCannotMakeTravelsToAFreshGame) {
  struct Case {
    const char* Name;
    GameFileMaker::GameFileLayout Layout;
  };
  std::vector<Case> cases(5);
  cases[0] = {"a switch's odd byte", {}};
  cases[0].Layout.Positions = {{xData::SecludedShownByte2, 5}};
  cases[1] = {"an odd companion of the age", {}};
  cases[1].Layout.Positions = {{xData::OskettAgeNegated, 100}};
  cases[2] = {"a correction partly applied", {}};
  cases[2].Layout.Bytes = CorrectionTwice();
  cases[3] = {"Misrel's receiver on Vardoc's", {}};
  cases[3].Layout.Positions = {{xData::MisrelReceiverDistance, 0}};
  cases[4] = {"a value out of range and the toggle alone", {}};
  cases[4].Layout.Positions = {{xData::FormationChance, 200}};
  cases[4].Layout.Bytes = {{GameFileMaker::ToggleOffset, 155}};
  fs::create_directory(Path("a"));
  fs::create_directory(Path("b"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeGameFile(c.Layout, Path("a/Main.exe"));
    MakeGameFile({}, Path("b/Main.exe"));
    fs::remove(Path("b/Main.exe.bak"));
    const Ran exported = Run({"--export", Path("rules.txt"), Path("a")});
    ASSERT_EQ(exported.Code, 0) << exported.Err;
    const std::string exporters = Fingerprint(Path("a"));
    ASSERT_NE(Fingerprint(Path("b")), exporters);
    const Ran dry = Run({"--import", Path("rules.txt"), Path("b"), "--dry-run"});
    EXPECT_EQ(dry.Code, 0) << dry.Err;
    EXPECT_NE(dry.Out.find("the game would then be the same as the exporter's (fingerprint " + exporters + ")\n"),
              std::string::npos)
        << dry.Out;
    const Ran imported = Run({"--import", Path("rules.txt"), Path("b")});
    EXPECT_EQ(imported.Code, 0) << imported.Err;
    EXPECT_TRUE(imported.Out.ends_with(SameAs(exporters) + "\n")) << imported.Out;
    EXPECT_EQ(RuleBytesIn(GameBytes(Path("b/Main.exe"))), RuleBytesIn(GameBytes(Path("a/Main.exe"))));
    EXPECT_EQ(Fingerprint(Path("b")), exporters);
  }
}

// The [9] key confirmed twice: the ten bytes corrected, the toggle in state
// B. The menus show it as not in force; --show, the export and the dry runs
// name it; "yes" completes it and "no" undoes it from the backup.
TEST_F(SettingsActions, APartlyAppliedCorrectionIsNamedCompletedAndUndone) {
  MakeGameFile();
  const auto original = GameBytes();
  GameFileMaker::GameFileLayout twice;
  twice.Bytes = CorrectionTwice();
  MakeGameFile(twice);
  {
    std::ofstream(GameFile + ".bak", std::ios::binary)
        .write(reinterpret_cast<const char*>(original.data()), static_cast<std::streamsize>(original.size()));
  }
  const Ran shown = Run({"--show"});
  EXPECT_NE(shown.Out.find(U8(u8"[9].修正(有援军/智力与政治对调)(未修正) partly applied (10 of its 13 bytes)\n")),
            std::string::npos)
      << shown.Out;
  const Ran exported = Run({"--export", "-"});
  EXPECT_NE(exported.Out.find("partly applied (10 of its 13 bytes)  allowed: yes/no\ncorrection = no\n"), std::string::npos)
      << exported.Out;
  EXPECT_NE(exported.Out.find("\ncorrection_bytes = 150 136 19 117 117 160 130 146 175 153 101 151 216\n"), std::string::npos)
      << exported.Out;
  EXPECT_NE(exported.Err.find("the correction is partly applied (10 of its 13 bytes)"), std::string::npos) << exported.Err;
  const Ran restoreDry = Run({"--restore", "--dry-run"});
  // The synthetic release's toggle is neither state, so all 13 bytes go back.
  EXPECT_NE(restoreDry.Out.find("correction: partly applied (10 of its 13 bytes) -> not in force; 13 bytes change\n"),
            std::string::npos)
      << restoreDry.Out;

  WriteFile(Path("yes.txt"), "correction = yes\n");
  const Ran dryYes = Run({"--import", Path("yes.txt"), "--dry-run"});
  EXPECT_NE(dryYes.Out.find("correction: partly applied (10 of its 13 bytes) -> in force; 3 bytes change\n"), std::string::npos)
      << dryYes.Out;
  WriteFile(Path("no.txt"), "correction = no\n");
  // Without its backup "no" is refused, naming the state as it is.
  fs::rename(GameFile + ".bak", Path("kept.bak"));
  const auto partlyBytes = GameBytes();
  const Ran noBackup = Run({"--import", Path("no.txt")});
  EXPECT_EQ(noBackup.Code, 2);
  EXPECT_NE(noBackup.Err.find("correction = no: the correction is partly applied (10 of its 13 bytes) and '"),
            std::string::npos)
      << noBackup.Err;
  EXPECT_EQ(GameBytes(), partlyBytes);
  fs::rename(Path("kept.bak"), GameFile + ".bak");
  const Ran undone = Run({"--import", Path("no.txt")});
  EXPECT_EQ(undone.Code, 0) << undone.Err;
  EXPECT_NE(undone.Out.find("correction: partly applied (10 of its 13 bytes) -> not in force; 13 bytes change\n"), std::string::npos)
      << undone.Out;
  EXPECT_EQ(GameBytes(), original);
}

// A state the save refuses travels as far as it can: colliding receivers stay
// as the importing game holds them, everything else is written, and the
// import lists what still differs and ends with 3 (the dry run too).
TEST_F(SettingsActions, AStateThatCannotTravelIsListedAndEndsWithThree) {
  fs::create_directory(Path("a"));
  GameFileMaker::GameFileLayout clash;
  clash.Positions = {{xData::OskettReceiverLow, 2}, {xData::FormationChance, 50}};  // Oskett's receiver is Vardoc's
  MakeGameFile(clash, Path("a/Main.exe"));
  ASSERT_EQ(Run({"--export", Path("rules.txt"), Path("a")}).Code, 0);
  const std::string exporters = Fingerprint(Path("a"));
  MakeGameFile();
  const std::string here = Fingerprint();
  const std::vector<std::string> differ = {
      "  patch_byte_19 (oskett_receiver): 22 here, 2 in the exporter's game"};
  const Ran dry = Run({"--import", Path("rules.txt"), "--dry-run"});
  EXPECT_EQ(dry.Code, 3) << dry.Err;
  const Ran ran = Run({"--import", Path("rules.txt")});
  EXPECT_EQ(ran.Code, 3) << ran.Err;
  const std::string after = Fingerprint();
  EXPECT_EQ(ran.Out, Lines({GameLine(),
                            "the file's receivers of hidden war power collide, which the game cannot use; the game's own were kept",
                            "formation_learning_percent: 20 -> 50", "saved to " + Where(),
                            "done, but the games still differ (fingerprint " + after + " here, " + exporters + " in the file):",
                            differ[0]}));
  EXPECT_NE(after, here);
  EXPECT_EQ(PositionInFile(xData::FormationChance), 50);
  EXPECT_EQ(PositionInFile(xData::OskettReceiverLow), 22);
}

// A file edited by hand is imported as it stands, and the import says so.
TEST_F(SettingsActions, AnEditedExportIsImportedAndSaidToBeEdited) {
  MakeGameFile();
  const Ran exported = Run({"--export", "-"});
  std::string text = exported.Out;
  const std::string line = "formation_learning_percent = 20\n";
  ASSERT_NE(text.find(line), std::string::npos);
  text.replace(text.find(line), line.size(), "formation_learning_percent = 30\n");
  WriteFile(Path("rules.txt"), text);
  const std::size_t mark = text.find("# fingerprint: ");
  const std::string fingerprint = text.substr(mark + 15, 14);
  const Ran ran = Run({"--import", Path("rules.txt")});
  EXPECT_EQ(ran.Code, 0) << ran.Err;
  EXPECT_EQ(ran.Out, Lines({GameLine(),
                            "'" + Path("rules.txt") + "' was edited after its export (its lines no longer give its fingerprint " +
                                fingerprint + "); imported as it stands",
                            "formation_learning_percent: 20 -> 30", "saved to " + Where()}));

  // A fingerprint line edited so that it holds no fingerprint says so too;
  // blanks after it are no edit.
  std::string shortened = exported.Out;
  shortened.erase(mark + 15 + 13, 1);
  WriteFile(Path("damaged.txt"), shortened);
  const Ran damaged = Run({"--import", Path("damaged.txt"), "--dry-run"});
  EXPECT_EQ(damaged.Code, 0) << damaged.Err;
  EXPECT_NE(damaged.Out.find("'" + Path("damaged.txt") +
                             "' was edited after its export (its fingerprint line holds no fingerprint); imported as it stands\n"),
            std::string::npos)
      << damaged.Out;
  std::string blanks = exported.Out;
  blanks.insert(mark + 15 + 14, " \t");
  WriteFile(Path("blanks.txt"), blanks);
  const Ran trailing = Run({"--import", Path("blanks.txt"), "--dry-run"});
  EXPECT_EQ(trailing.Code, 0) << trailing.Err;
  EXPECT_EQ(trailing.Out.find("was edited"), std::string::npos) << trailing.Out;
  EXPECT_NE(trailing.Out.find("the game would then be the same as the exporter's (fingerprint " + fingerprint + ")"),
            std::string::npos)
      << trailing.Out;
}

// While the same user's menus are open, changes from the command line wait:
// the menus' own save would lose them or fail. Reading runs beside them.
TEST_F(SettingsActions, ImportAndRestoreRefuseWhileTheMenusAreOpen) {
  ASSERT_TRUE(StartAtMainMenu());
  const auto before = GameBytes();
  WriteFile(Path("rules.txt"), "formation_learning_percent = 30\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--import", Path("rules.txt"), GameDirectory}, {"--restore", GameDirectory}}) {
    const Ran refused = Run(arguments);
    EXPECT_EQ(refused.Code, 2) << arguments[0];
    EXPECT_EQ(refused.Err, "tervas-adjustor: the menus are open: save or leave there first\n") << arguments[0];
  }
  EXPECT_EQ(Run({"--import", Path("rules.txt"), GameDirectory, "--dry-run"}).Code, 0);
  EXPECT_EQ(Run({"--export", Path("out.txt"), GameDirectory}).Code, 0);
  EXPECT_EQ(Run({"--show", GameDirectory}).Code, 0);
  EXPECT_EQ(GameBytes(), before);
  ASSERT_TRUE(ExitProgram());
  EXPECT_EQ(Run({"--import", Path("rules.txt"), GameDirectory}).Code, 0);
  EXPECT_EQ(PositionInFile(xData::FormationChance), 30);
}

// A UTF-8 export with one comment typed in GBK: that line is named.
TEST_F(SettingsActions, BytesOfNoTextAreNamedByTheirLine) {
  MakeGameFile();
  const std::string text = Run({"--export", "-"}).Out;
  const std::size_t third = text.find('\n', text.find('\n') + 1) + 1;
  WriteFile(Path("mixed.txt"), text.substr(0, third) + "# \xB9\xE6\xD4\xF2\n" + text.substr(third));
  const Ran ran = Run({"--import", Path("mixed.txt")});
  EXPECT_EQ(ran.Code, 2);
  EXPECT_EQ(ran.Err, Path("mixed.txt") + ":3: bytes that are not UTF-8 text\ntervas-adjustor: nothing was written\n");
  WriteFile(Path("binary.txt"), std::string("a = 1\n\0\n", 8));
  const Ran binary = Run({"--import", Path("binary.txt")});
  EXPECT_EQ(binary.Code, 2);
  EXPECT_NE(binary.Err.find("it is not text"), std::string::npos) << binary.Err;
}

// At most 20 wrong lines are printed: at the cap no "more", one past it "and 1 more".
TEST_F(SettingsActions, TwentyWrongLinesArePrintedAndTheRestCounted) {
  MakeGameFile();
  for (const int wrong : {19, 20, 21}) {
    std::string text;
    for (int line = 0; line < wrong; ++line) text += "wrong\n";
    WriteFile(Path("wrong.txt"), text);
    const Ran ran = Run({"--import", Path("wrong.txt")});
    EXPECT_EQ(ran.Code, 2);
    EXPECT_EQ(static_cast<int>(std::count(ran.Err.begin(), ran.Err.end(), '\n')), std::min(wrong, 20) + (wrong > 20) + 1)
        << ran.Err;
    EXPECT_EQ(ran.Err.find("and 1 more\n") != std::string::npos, wrong == 21) << ran.Err;
  }
}

// The messages that read wrong before: standard input is no quoted file name,
// advice to set what the file sets, a folder that is missing, a read-only
// game in a dry run and a real one, every close name.
TEST_F(SettingsActions, MessagesSayWhatIsSo) {
  MakeGameFile();
  WriteFile(Path("large.txt"), std::string(300 * 1024, '#'));
  const Ran large = Run({"--import", "-"}, Path("large.txt"));
  EXPECT_EQ(large.Code, 2);
  EXPECT_NE(large.Err.find("tervas-adjustor: standard input is too large"), std::string::npos) << large.Err;

  WriteFile(Path("misrel.txt"), "vardoc_receiver = 254\nmisrel_receiver = 255\n");
  MakeGameFile({.Positions = {{xData::MisrelReceiverDistance, 100}}});
  const Ran beyond = Run({"--import", Path("misrel.txt")});
  EXPECT_EQ(beyond.Code, 0) << beyond.Err;
  WriteFile(Path("vardoc.txt"), "vardoc_receiver = 254\n");
  MakeGameFile({.Positions = {{xData::MisrelReceiverDistance, 100}}});
  const Ran advice = Run({"--import", Path("vardoc.txt")});
  EXPECT_EQ(advice.Code, 2);
  EXPECT_NE(advice.Err.find("set misrel_receiver too"), std::string::npos) << advice.Err;

  const Ran folder = Run({"--export", Path("missing/rules.txt")});
  EXPECT_EQ(folder.Code, 2);
  EXPECT_EQ(folder.Err, "tervas-adjustor: cannot write the settings to '" + Path("missing/rules.txt") + "': the folder '" +
                            Path("missing") + "' does not exist; nothing was written\n");

  WriteFile(Path("rules.txt"), "receiver = 3\n");
  const Ran close = Run({"--import", Path("rules.txt")});
  EXPECT_NE(close.Err.find("(did you mean vardoc_receiver, misrel_receiver or oskett_receiver?)"), std::string::npos)
      << close.Err;

  if (::geteuid() != 0) {
    WriteFile(Path("rules.txt"), "formation_learning_percent = 30\n");
    fs::permissions(GameFile, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const Ran dry = Run({"--import", Path("rules.txt"), "--dry-run"});
    const Ran real = Run({"--import", Path("rules.txt")});
    EXPECT_EQ(dry.Code, 2);
    EXPECT_EQ(real.Code, 2);
    const std::string readOnly = "(read-only, or no permission to write it)";
    EXPECT_NE(dry.Err.find(readOnly), std::string::npos) << dry.Err;
    EXPECT_NE(real.Err.find(readOnly), std::string::npos) << real.Err;
  }
}

}  // namespace
}  // namespace AdjustorTest
