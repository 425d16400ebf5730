// Saving and the correction end to end when the game file is not what the
// program found at start-up, when a signal comes in the middle of a save, and
// when the bytes cannot be flushed to the disk.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "AdjustorSession.h"
#include "ScreenRows.h"

namespace AdjustorTest {
namespace {

namespace fs = std::filesystem;

const std::string SaveFailed = U8(u8"保存到文件失败，按回车键返回...");
const std::string Corrected = U8(u8"已完成相关修正，按回车键返回...");
const std::string CorrectionFailed = U8(u8"存盘时出现异常，按回车键返回...");
// The line under a failure when another program got to Main.exe first.
const std::string ChangedElsewhere = U8(u8"另一程序改动了Main.exe，没有写入；重启本程序可看现状。");

// A file whose patch bytes all differ from the defaults; [D] then makes the
// save write every one of them.
GameFileMaker::GameFileLayout NoDefaultsLayout() {
  GameFileMaker::GameFileLayout layout;
  for (int position = 1; position <= xData::PatchPointCount; ++position) {
    layout.Positions[position] =
        static_cast<std::uint8_t>(GameFileMaker::ReleasePatchPoints[position - 1].Value ^ 0x5A);
  }
  return layout;
}

struct Command {
  const char* Name;
  const char* Key;          // S or 9
  std::string Question;     // shown after the key
  std::string Success;
  std::string Failure;
};
const Command Save{"Save", "s", U8(u8"确认保存修改到文件吗"), SavedMessage, SaveFailed};
const Command Correction{"Correction", "9", U8(u8"修正会立即保存"), Corrected, CorrectionFailed};

struct Replacement {
  const char* Name;
  std::function<void(const std::string&)> Apply;
};

void Layout(const std::string& path, const GameFileMaker::GameFileLayout& layout) {
  ASSERT_TRUE(GameFileMaker::WriteGameFile(path, layout));
}

const Replacement Replacements[] = {
    {"SameSizeForeignFile", [](const std::string& p) { Layout(p, {.FirstMarker = "MZ..", .SecondMarker = "PE.."}); }},
    {"Truncated", [](const std::string& p) { Layout(p, {.Size = GameFileMaker::ReleaseSize - 100}); }},
    {"Grown", [](const std::string& p) { Layout(p, {.Size = GameFileMaker::ReleaseSize + 1}); }},
    {"MarkerChanged", [](const std::string& p) { Layout(p, {.SecondMarker = "KOEi"}); }},
    {"Removed", [](const std::string& p) { fs::remove(p); }},
    {"ReplacedByADirectory", [](const std::string& p) {
       fs::remove(p);
       fs::create_directory(p);
     }},
};

using ChangedFile = std::tuple<Command, Replacement>;

class FileChangedUnderTheProgram : public AdjustorSession, public testing::WithParamInterface<ChangedFile> {
 protected:
  // Runs the command to its message and back to the menu. A note expected
  // under the message shows there in red, with the cursor after the message.
  void Run(const Command& command, const std::string& message, bool note = false) {
    Screen().Send(command.Key);
    ASSERT_TRUE(Screen().WaitForText(MainRows.Answer, command.Question));
    Screen().Send("y");
    ASSERT_TRUE(Screen().WaitForText(MainRows.Answer, message)) << Screen().Dump();
    EXPECT_EQ(Screen().Foreground(Screen().ColumnOf(MainRows.Answer, message), MainRows.Answer), message == command.Failure ? Red : Yellow);
    if (note) {
      ASSERT_TRUE(Screen().WaitForText(MainRows.Below, ChangedElsewhere)) << Screen().Dump();
      EXPECT_EQ(Screen().RowText(MainRows.Below), std::string(25, ' ') + ChangedElsewhere);
      EXPECT_EQ(Screen().Foreground(Screen().ColumnOf(MainRows.Below, ChangedElsewhere), MainRows.Below), Red);
      // Both failure messages are 31 columns wide, from column 25.
      EXPECT_TRUE(Screen().WaitForCursor(25 + 31, MainRows.Answer));
    } else {
      EXPECT_EQ(Screen().ColumnOf(MainRows.Below, ChangedElsewhere), -1) << Screen().Dump();
    }
    Screen().Send(Enter);
    ASSERT_TRUE(Screen().WaitForCursor(33, MainRows.Choice));
    EXPECT_EQ(Screen().ColumnOf(MainRows.Below, ChangedElsewhere), -1) << "the note outlived its message";
  }
};

// The command fails with its message and writes nothing into what is there
// now; a file that is still there, changed, is another program's doing, which
// the line under the message says. After the very file found at start-up is
// put back as it was (it is kept alive under a second name meanwhile), the
// same command in the same run succeeds.
TEST_P(FileChangedUnderTheProgram, FailsWithoutWritingAndSucceedsOnceTheFileIsBack) {
  const auto& [command, replacement] = GetParam();
  MakeGameFile();
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  // An edit, so that the save has something to write.
  screen.Send("2");
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, YesNo));
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(2), U8(u8"(是)")));
  ASSERT_TRUE(screen.WaitForCursor(33, MainRows.Choice));

  const std::string kept = GameDirectory + "/kept";
  fs::create_hard_link(GameFile, kept);
  const auto original = GameBytes();
  replacement.Apply(GameFile);
  const bool isFile = fs::is_regular_file(GameFile);
  const auto before = isFile ? GameBytes() : std::vector<std::uint8_t>{};
  Run(command, command.Failure, isFile);
  if (isFile) {
    EXPECT_TRUE(GameBytes() == before) << "the changed file was written";
  }
  EXPECT_FALSE(fs::exists(GameFile + ".bak"));

  if (isFile) {
    ASSERT_TRUE(GameFileMaker::WriteGameFile(GameFile));  // in place
  } else {
    fs::remove_all(GameFile);
    fs::create_hard_link(kept, GameFile);
  }
  ASSERT_TRUE(GameBytes() == original);
  Run(command, command.Success);
  EXPECT_FALSE(GameBytes() == original);
  EXPECT_TRUE(GameBytes(GameFile + ".bak") == original);
}

INSTANTIATE_TEST_SUITE_P(SaveAndCorrection, FileChangedUnderTheProgram,
                         testing::Combine(testing::Values(Save, Correction), testing::ValuesIn(Replacements)),
                         [](const testing::TestParamInfo<ChangedFile>& info) {
                           return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
                         });

// ---------------------------------------------------------------------------
// Other programs at the same file, signals, limits, and what the program asks
// of the file, seen through a library preloaded into it (watch_game_file.cpp)

constexpr std::time_t Accessed = 1616000003;  // 2021-03-17
constexpr std::time_t Written = 1615000001;   // 2021-03-06

class AnotherProgramAtTheFile : public AdjustorSession {
 protected:
  // A game whose bytes all differ from the defaults, with known times; the
  // run restores the defaults (D, Y) and saves them (S, Y), and the save
  // stops after its first write until the file pause is removed.
  void SaveDefaultsPausedAfterTheFirstWrite(const std::string& pause) {
    MakeGameFile(NoDefaultsLayout());
    SetTimes(GameFile, Accessed, Written);
    ASSERT_TRUE(StartWith(Watched({{"WATCH_MAIN_EXE_PAUSE", pause}, {"WATCH_MAIN_EXE_PAUSE_AT", "1"}})));
    ASSERT_TRUE(SendAndWait("D", MainRows.Answer, U8(u8"确认都恢复到默认值吗")));
    ASSERT_TRUE(SendAndWait("y", MainRows.Answer, U8(u8"已恢复到默认值")));
    Screen().Send(Enter);
    ASSERT_TRUE(WaitMainMenu());
    ASSERT_TRUE(SendAndWait("s", MainRows.Answer, Save.Question));
    Screen().Send("y");
    ASSERT_TRUE(Screen().WaitUntil([&] { return fs::exists(pause); }, "the save paused after its first write"));
  }

  // The run's options with the watching library preloaded and settings for it.
  TestTerminal::Options Watched(const std::vector<std::pair<std::string, std::string>>& settings) const {
    TestTerminal::Options options = RunOptions();
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.Environment.push_back({"LD_PRELOAD", WATCH_GAME_FILE});
    // A sanitized program would insist on its runtime coming before any
    // preloaded library.
    options.Environment.push_back(
        {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"});
    options.Environment.insert(options.Environment.end(), settings.begin(), settings.end());
    return options;
  }

  [[nodiscard]] testing::AssertionResult StartWith(const TestTerminal::Options& options) {
    Start(options);
    return WaitMainMenu();
  }

  // Position 2 switched (its byte differs from the file's), so that a save
  // has something to write.
  [[nodiscard]] testing::AssertionResult EditOne() {
    RETURN_IF_FAILED(SendAndWait("2", MainRows.Answer, YesNo));
    RETURN_IF_FAILED(SendAndWait("y", MainRows.Line(2), U8(u8"(是)")));
    return WaitMainMenu();
  }

  // The command answered Y: its message, the note under it or not, and back
  // to the menu.
  [[nodiscard]] testing::AssertionResult RunExpecting(const Command& command, const std::string& message,
                                                      bool note) {
    RETURN_IF_FAILED(SendAndWait(command.Key, MainRows.Answer, command.Question));
    RETURN_IF_FAILED(SendAndWait("y", MainRows.Answer, message));
    const bool noted = Screen().ColumnOf(MainRows.Below, ChangedElsewhere) >= 0;
    if (noted != note) {
      return testing::AssertionFailure() << (note ? "no" : "a") << " note under the message\n" << Screen().Dump();
    }
    Screen().Send(Enter);
    return WaitMainMenu();
  }

  // Writes one byte in place, as another program would.
  static void PokeByte(const std::string& path, std::uint32_t offset, std::uint8_t value) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, &value, 1, offset), 1);
    ASSERT_EQ(::close(fd), 0);
  }

  static struct stat StatOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
  }

  // Sets the file's last-access and last-write times (odd seconds, so that a
  // restored even second shows apart).
  static void SetTimes(const std::string& path, std::time_t accessed, std::time_t written) {
    const timespec times[2] = {{accessed, 0}, {written, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
};

// Main.exe made a link to another game file, or another game file renamed
// over it, after start-up: neither the other file nor the one found at
// start-up is written, no backup is made, and the note says why.
TEST_F(AnotherProgramAtTheFile, AnotherGameFileInItsPlaceIsNotWritten) {
  for (const bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "renamed over it" : "a link to it");
    MakeGameFile();
    const std::string kept = GameDirectory + "/kept";
    fs::create_hard_link(GameFile, kept);
    const auto original = GameBytes();
    fs::create_directories(Root + "/else");
    const std::string other = Root + "/else/Other.exe";
    MakeGameFile({}, other);
    ASSERT_TRUE(StartAtMainMenu());
    ASSERT_TRUE(EditOne());
    if (renamed) {
      fs::rename(other, GameFile);
    } else {
      fs::remove(GameFile);
      fs::create_symlink("../else/Other.exe", GameFile);
    }
    for (const Command& command : {Save, Correction}) {
      ASSERT_TRUE(RunExpecting(command, command.Failure, true)) << command.Name;
    }
    EXPECT_TRUE(GameBytes() == original) << "the other file was written";
    EXPECT_TRUE(GameBytes(kept) == original) << "the file found at start-up was written";
    EXPECT_FALSE(fs::exists(GameFile + ".bak"));
    ASSERT_TRUE(ExitProgram());
    fs::remove_all(Root + "/else");
    fs::remove(GameFile);
    fs::remove(kept);
  }
}

// A link that was there at start-up is fine: the save goes through it.
TEST_F(AnotherProgramAtTheFile, ALinkThatWasThereAtStartUpIsSavedThrough) {
  fs::create_directories(Root + "/else");
  const std::string other = Root + "/else/Other.exe";
  MakeGameFile({}, other);
  fs::create_symlink("../else/Other.exe", GameFile);
  ASSERT_TRUE(StartAtMainMenu());
  ASSERT_TRUE(EditOne());
  const int before = GameBytes(other)[GameFileMaker::ReleasePatchPoints[xData::RewardsKeepCommand - 1].Offset];
  ASSERT_TRUE(RunExpecting(Save, SavedMessage, false));
  EXPECT_NE(GameBytes(other)[GameFileMaker::ReleasePatchPoints[xData::RewardsKeepCommand - 1].Offset], before);
}

// A patch byte, or a byte of the correction, changed in place by another
// program (or another copy of this one) after start-up is not overwritten,
// and the note says so; restarting shows the file's bytes, and a save from
// there goes through.
TEST_F(AnotherProgramAtTheFile, BytesChangedInPlaceAreNotOverwritten) {
  const std::uint32_t patchByte = GameFileMaker::ReleasePatchPoints[xData::RulerSurrendersByte2 - 1].Offset;
  const std::uint32_t toggleByte = 325958;
  struct Case {
    const Command& Run;
    std::uint32_t Offset;
  };
  for (const Case& c : {Case{Save, patchByte}, Case{Correction, toggleByte}}) {
    SCOPED_TRACE(c.Run.Name);
    MakeGameFile();
    ASSERT_TRUE(StartAtMainMenu());
    ASSERT_TRUE(EditOne());
    auto bytes = GameBytes();
    bytes[c.Offset] ^= 0x21;
    PokeByte(GameFile, c.Offset, bytes[c.Offset]);
    ASSERT_TRUE(RunExpecting(c.Run, c.Run.Failure, true));
    EXPECT_TRUE(GameBytes() == bytes) << "the other program's byte was overwritten";
    EXPECT_FALSE(fs::exists(GameFile + ".bak"));
    ASSERT_TRUE(ExitProgram());

    Start();
    ASSERT_TRUE(WaitMainMenu());
    ASSERT_TRUE(EditOne());
    ASSERT_TRUE(RunExpecting(c.Run, c.Run.Success, false));
    ASSERT_TRUE(ExitProgram());
    fs::remove(GameFile + ".bak");
  }
}

// Another program holding the lock on Main.exe keeps the save out: after
// about a second it fails with the note and writes nothing. Once the lock is
// given up, the same save goes through.
TEST_F(AnotherProgramAtTheFile, ALockHeldElsewhereFailsTheSaveUntilItIsGivenUp) {
  MakeGameFile();
  ASSERT_TRUE(StartAtMainMenu());
  ASSERT_TRUE(EditOne());
  const auto original = GameBytes();
  const int other = ::open(GameFile.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  ASSERT_TRUE(RunExpecting(Save, SaveFailed, true));
  EXPECT_TRUE(GameBytes() == original);
  EXPECT_FALSE(fs::exists(GameFile + ".bak"));
  ::close(other);
  ASSERT_TRUE(RunExpecting(Save, SavedMessage, false));
  EXPECT_FALSE(GameBytes() == original);
}

// Signals on no list of termination signals, sent with kill while the bytes
// are written, wait until the save is complete, its times put back and the
// file closed; then they end the run. The save is stopped after its first
// write until the signals are sent.
TEST_F(AnotherProgramAtTheFile, SignalsSentDuringASaveWaitUntilItIsComplete) {
  const std::string pause = Root + "/paused";
  ASSERT_NO_FATAL_FAILURE(SaveDefaultsPausedAfterTheFirstWrite(pause));
  Screen().Signal(SIGPWR);
  Screen().Signal(SIGRTMIN + 3);
  fs::remove(pause);
  const auto status = Screen().WaitExit(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status) && (WTERMSIG(*status) == SIGPWR || WTERMSIG(*status) == SIGRTMIN + 3))
      << *status;
  // The times before the bytes: reading the file may move its access time.
  const struct stat times = StatOf(GameFile);
  EXPECT_EQ(times.st_mtim.tv_sec, Written - 1);
  EXPECT_EQ(times.st_atim.tv_sec, Accessed - 1);
  const auto bytes = GameBytes();
  for (const auto& point : GameFileMaker::ReleasePatchPoints) EXPECT_EQ(bytes[point.Offset], point.Value);
}

// Signals whose default action ends the run and that the run has no
// handler for (the two the C library keeps for itself, 32 and 33, the
// real-time ones, SIGPWR), each sent with kill after the save's first
// write: the save completes, its times go back, and the run ends of the
// signal with the terminal given back, as after Ctrl+C.
TEST_F(AnotherProgramAtTheFile, SignalsWithoutAHandlerWaitAndGiveTheTerminalBack) {
  for (const int signal : {32, 33, SIGRTMIN, SIGRTMAX, SIGPWR, SIGSTKFLT}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    const std::string pause = Root + "/paused";
    ASSERT_NO_FATAL_FAILURE(SaveDefaultsPausedAfterTheFirstWrite(pause));
    Screen().Signal(signal);
    fs::remove(pause);
    const auto status = Screen().WaitExit(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << *status;
    const struct stat times = StatOf(GameFile);
    EXPECT_EQ(times.st_mtim.tv_sec, Written - 1);
    const auto bytes = GameBytes();
    for (const auto& point : GameFileMaker::ReleasePatchPoints) EXPECT_EQ(bytes[point.Offset], point.Value);
    EXPECT_FALSE(Screen().AlternateScreen());
    EXPECT_TRUE(Screen().CursorVisible());
    const termios modes = Screen().TermiosNow();
    EXPECT_TRUE((modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0);
    fs::remove(GameFile + ".bak");
  }
}

// Under a file-size limit below the game file's end the save cannot write
// its bytes past the limit: the failure message shows (no note: nobody else
// changed the file), and the run goes on instead of ending of SIGXFSZ.
TEST_F(AnotherProgramAtTheFile, AFileSizeLimitFailsTheSaveInsteadOfEndingTheRun) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit is not installed";
  MakeGameFile();
  TestTerminal::Options options = RunOptions();
  options.Argv = {"/usr/bin/prlimit", "--fsize=500000", Program};
  ASSERT_TRUE(StartWith(options));
  // The formation chance (key 4, offset 667895) lies past the limit; the
  // switch of key 2 (offset 410324) before it.
  ASSERT_TRUE(EditOne());
  ASSERT_TRUE(SendAndWait("4", MainRows.Answer, U8(u8"(5-95)")));
  TypeLine("33");
  ASSERT_TRUE(WaitMainMenu());
  const auto before = GameBytes();
  ASSERT_TRUE(SendAndWait("s", MainRows.Answer, Save.Question));
  ASSERT_TRUE(SendAndWait("y", MainRows.Answer, SaveFailed));
  // Nothing of the save was written, no backup either, and the line under
  // the message says why.
  EXPECT_TRUE(GameBytes() == before);
  EXPECT_FALSE(fs::exists(GameFile + ".bak"));
  const std::string limit = U8(u8"文件大小受限：无法写入偏移");
  ASSERT_TRUE(Screen().WaitForText(MainRows.Below, limit)) << Screen().Dump();
  EXPECT_EQ(Screen().Foreground(Screen().ColumnOf(MainRows.Below, limit), MainRows.Below), Red);
  Screen().Send(Enter);
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(ExitProgram()) << "the run did not go on after the failed save";
}

// A file renamed over Main.exe while the bytes go out (after the last write,
// before the flush): the bytes went into the file that the game no longer
// runs, so the save fails with the note, the menu save and --import alike.
// The times are put back on the file the save wrote, while it was still
// open: the file renamed into place keeps its own.
TEST_F(AnotherProgramAtTheFile, AFileRenamedOverTheGameDuringTheWritesFailsTheChange) {
  for (const bool menu : {true, false}) {
    SCOPED_TRACE(menu ? "the menu's save" : "--import");
    MakeGameFile();
    SetTimes(GameFile, Accessed, Written);
    const std::string kept = GameDirectory + "/kept";
    fs::create_hard_link(GameFile, kept);
    const std::string newcomer = Root + "/newcomer";
    MakeGameFile({}, newcomer);
    SetTimes(newcomer, Accessed + 1000, Written + 1000);
    const auto arrivedBytes = GameBytes(newcomer);
    const std::string pause = Root + "/paused";
    // 23 bytes in 16 writes: the pause comes after the last write. An import
    // of one setting writes the 23 bytes too.
    TestTerminal::Options options = Watched({{"WATCH_MAIN_EXE_PAUSE", pause}, {"WATCH_MAIN_EXE_PAUSE_AT", "16"}});
    if (menu) {
      ASSERT_TRUE(StartWith(options));
      ASSERT_TRUE(EditOne());
      ASSERT_TRUE(SendAndWait("s", MainRows.Answer, Save.Question));
      Screen().Send("y");
    } else {
      const std::string rules = Root + "/rules.txt";
      std::ofstream(rules) << "rewards_keep_command = yes\n";
      options.Argv.insert(options.Argv.end(), {"--import", rules});
      Start(options);
    }
    ASSERT_TRUE(Screen().WaitUntil([&] { return fs::exists(pause); }, "the change paused after its last write"));
    fs::rename(newcomer, GameFile);
    fs::remove(pause);
    if (menu) {
      ASSERT_TRUE(Screen().WaitForText(MainRows.Answer, SaveFailed)) << Screen().Dump();
      ASSERT_TRUE(Screen().WaitForText(MainRows.Below, ChangedElsewhere)) << Screen().Dump();
      Screen().Send(Enter);
      ASSERT_TRUE(WaitMainMenu());
      ASSERT_TRUE(ExitProgram());
    } else {
      const auto status = Screen().WaitExit();
      ASSERT_TRUE(status.has_value());
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << *status;
    }
    EXPECT_TRUE(GameBytes() == arrivedBytes) << "the file renamed into place was written";
    const struct stat written = StatOf(kept);
    EXPECT_EQ(written.st_mtim.tv_sec, Written - 1);
    EXPECT_EQ(written.st_atim.tv_sec, Accessed - 1);
    const struct stat arrived = StatOf(GameFile);
    EXPECT_EQ(arrived.st_mtim.tv_sec, Written + 1000);
    fs::remove(kept);
    fs::remove(GameFile);
    fs::remove(GameFile + ".bak");
  }
}

// What a save asks of the file: the lock, the reads of the 31 bytes it
// compares and of the 3 bytes between Vardoc's receiver and Misrel's distance
// (the first save also copies the whole file once, for the backup), one write
// per run of adjacent patch bytes (those two in one, with the bytes between)
// and one flush.
TEST_F(AnotherProgramAtTheFile, ASaveReadsTheThirtyOneBytesWritesEachRunOnceAndFlushesOnce) {
  MakeGameFile(NoDefaultsLayout());
  const std::string log = Root + "/calls.log";
  ASSERT_TRUE(StartWith(Watched({{"WATCH_MAIN_EXE_LOG", log}})));
  ASSERT_TRUE(SendAndWait("D", MainRows.Answer, U8(u8"确认都恢复到默认值吗")));
  ASSERT_TRUE(SendAndWait("y", MainRows.Answer, U8(u8"已恢复到默认值")));
  Screen().Send(Enter);
  ASSERT_TRUE(WaitMainMenu());

  struct Calls {
    int Locks = 0, Flushes = 0;
    long long BytesRead = 0;
    std::multiset<std::pair<long long, long long>> Writes;  // offset, count
  };
  // The calls logged since the last look, which then starts afresh.
  const auto take = [&log] {
    Calls calls;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string kind;
      long long offset = 0, count = 0;
      words >> kind >> offset >> count;
      if (kind == "lock") ++calls.Locks;
      if (kind == "flush") ++calls.Flushes;
      if (kind == "read") calls.BytesRead += count;
      if (kind == "write") calls.Writes.insert({offset, count});
    }
    fs::remove(log);
    return calls;
  };
  take();  // the start-up's own reads

  std::multiset<std::pair<long long, long long>> runs;
  for (int position = 1; position <= xData::PatchPointCount;) {
    const long long offset = GameFileMaker::ReleasePatchPoints[position - 1].Offset;
    long long count = 1;
    while (position + count <= xData::PatchPointCount && GameFileMaker::ReleasePatchPoints[position + count - 1].Offset == offset + count) {
      ++count;
    }
    runs.insert({offset, count});
    position += static_cast<int>(count);
  }
  ASSERT_EQ(runs.size(), 17u);
  EXPECT_TRUE(runs.count({371976, 2}) && runs.count({394048, 3}) && runs.count({610935, 2}) &&
              runs.count({606773, 3}));
  ASSERT_TRUE(runs.count({610942, 1}) && runs.count({610946, 1}));
  runs.erase({610942, 1});
  runs.erase({610946, 1});
  runs.insert({610942, 5});

  ASSERT_TRUE(RunExpecting(Save, SavedMessage, false));
  const Calls first = take();
  EXPECT_EQ(first.Locks, 1);
  EXPECT_EQ(first.BytesRead, 34 + static_cast<long long>(GameFileMaker::ReleaseSize));
  EXPECT_EQ(first.Writes, runs);
  EXPECT_EQ(first.Flushes, 1);

  ASSERT_TRUE(RunExpecting(Save, SavedMessage, false));
  const Calls second = take();
  EXPECT_EQ(second.Locks, 1);
  EXPECT_EQ(second.BytesRead, 34);
  EXPECT_EQ(second.Writes, runs);
  EXPECT_EQ(second.Flushes, 1);
}

// Bytes that cannot be flushed to the disk are a failed save, not a success;
// nobody else is to blame, so there is no note.
TEST_F(AnotherProgramAtTheFile, AFailedFlushIsAFailedSave) {
  MakeGameFile();
  ASSERT_TRUE(StartWith(Watched({{"WATCH_MAIN_EXE_FAIL_FLUSH", "1"}})));
  ASSERT_TRUE(EditOne());
  ASSERT_TRUE(RunExpecting(Save, SaveFailed, false));
  ASSERT_TRUE(RunExpecting(Correction, CorrectionFailed, false));
}

// ---------------------------------------------------------------------------
// A cut after any write: the program killed (SIGKILL, as a power cut would
// stop it) right after the n-th write of a change, for every n.

// The offsets of the correction's thirteen bytes.
std::vector<std::uint32_t> CorrectionOffsets() {
  std::vector<std::uint32_t> offsets = {325957, 325958, 325959};
  for (const auto& point : xData::CorrectionBytes) offsets.push_back(point.Offset);
  return offsets;
}

// A setting kept in several bytes that go out in more than one write: the
// byte the program reads its state from, and the others.
struct SplitSetting {
  const char* Name;
  std::uint32_t Teller;
  std::vector<std::uint32_t> Others;
};
std::vector<SplitSetting> SplitSettings() {
  const auto offsetOf = [](int position) { return GameFileMaker::ReleasePatchPoints[position - 1].Offset; };
  std::vector<std::uint32_t> correctionOthers = CorrectionOffsets();
  correctionOthers.erase(correctionOthers.begin());
  return {
      {"show_secluded_officers", offsetOf(xData::SecludedShownByte1),
       {offsetOf(xData::SecludedShownByte2), offsetOf(xData::SecludedShownByte3)}},
      {"oskett_growth_age", offsetOf(xData::OskettAge), {offsetOf(xData::OskettAgeNegated)}},
      {"correction", 325957, correctionOthers},
  };
}

// A file cut in the middle of a change from before to after: every byte is
// one or the other, and a setting whose telling byte is new is new in all
// its bytes, so that every setting reads as before or is wholly new.
testing::AssertionResult ReadsAsBeforeOrAfter(const std::vector<std::uint8_t>& before,
                                              const std::vector<std::uint8_t>& after,
                                              const std::vector<std::uint8_t>& cut) {
  for (std::size_t offset = 0; offset < cut.size(); ++offset) {
    if (cut[offset] != before[offset] && cut[offset] != after[offset]) {
      return testing::AssertionFailure() << "offset " << offset << " holds neither its old nor its new byte";
    }
  }
  // Misrel's receiver is Vardoc's receiver plus a distance: their sum is one
  // setting, old or new as a whole.
  const auto misrel = [](const std::vector<std::uint8_t>& bytes) {
    return bytes[GameFileMaker::ReleasePatchPoints[xData::VardocReceiver - 1].Offset] +
           bytes[GameFileMaker::ReleasePatchPoints[xData::MisrelReceiverDistance - 1].Offset];
  };
  if (misrel(cut) != misrel(before) && misrel(cut) != misrel(after)) {
    return testing::AssertionFailure() << "Misrel's receiver reads neither old nor new";
  }
  for (const SplitSetting& setting : SplitSettings()) {
    if (cut[setting.Teller] == before[setting.Teller]) continue;
    for (std::uint32_t other : setting.Others) {
      if (cut[other] != after[other]) {
        return testing::AssertionFailure() << setting.Name << " reads as new while offset " << other << " is old";
      }
    }
  }
  return testing::AssertionSuccess();
}

// A file whose 23 patch bytes and 13 correction bytes all differ from what
// the release holds (toggle in state B), so that every byte a change writes
// changes.
GameFileMaker::GameFileLayout EveryByteChangedLayout() {
  GameFileMaker::GameFileLayout layout = NoDefaultsLayout();
  layout.Bytes = {{325957, 150}, {325958, 136}, {325959, 19}};
  for (const auto& point : xData::CorrectionBytes) layout.Bytes[point.Offset] = point.Value ^ 0x5A;
  return layout;
}

class CutAfterEachWrite : public AnotherProgramAtTheFile {
 protected:
  // Runs the change (started by start, given the options of a run that
  // pauses after the n-th write) for n = 1 to writes, killing the program at
  // the pause each time, and checks the cut file; then the last run's file,
  // complete, must be after.
  void EveryCut(int writes, const std::function<testing::AssertionResult(TestTerminal::Options&)>& start,
                const std::function<void()>& make, std::vector<std::uint8_t>& after) {
    for (int n = 1; n <= writes; ++n) {
      SCOPED_TRACE("killed after write " + std::to_string(n));
      make();
      const auto before = GameBytes();
      const std::string pause = Root + "/paused";
      TestTerminal::Options options =
          Watched({{"WATCH_MAIN_EXE_PAUSE", pause}, {"WATCH_MAIN_EXE_PAUSE_AT", std::to_string(n)}});
      ASSERT_TRUE(start(options));
      ASSERT_TRUE(Screen().WaitUntil([&] { return fs::exists(pause); }, "the change paused"));
      Screen().Signal(SIGKILL);
      ASSERT_TRUE(Screen().WaitExit(30s).has_value());
      fs::remove(pause);
      EXPECT_TRUE(ReadsAsBeforeOrAfter(before, after, GameBytes()));
      if (n == writes) {
        EXPECT_TRUE(GameBytes() == after) << "the last write left bytes unwritten";
      }
    }
  }

  [[nodiscard]] testing::AssertionResult MenuCommand(TestTerminal::Options& options, const char* keys,
                                                     const std::string& question) {
    RETURN_IF_FAILED(StartWith(options));
    if (std::string(keys) == "s") {
      RETURN_IF_FAILED(SendAndWait("D", MainRows.Answer, U8(u8"确认都恢复到默认值吗")));
      RETURN_IF_FAILED(SendAndWait("y", MainRows.Answer, U8(u8"已恢复到默认值")));
      Screen().Send(Enter);
      RETURN_IF_FAILED(WaitMainMenu());
    }
    RETURN_IF_FAILED(SendAndWait(keys, MainRows.Answer, question));
    Screen().Send("y");
    return testing::AssertionSuccess();
  }

  // The file as the release makes it, with bytes of the layout at offsets.
  std::vector<std::uint8_t> Made(const GameFileMaker::GameFileLayout& layout) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(GameFileMaker::MakeGameFileBytes(layout, bytes));
    return bytes;
  }
};

// A save of all 23 bytes goes out in 16 writes.
TEST_F(CutAfterEachWrite, ASaveLeavesEverySettingOldOrNew) {
  std::vector<std::uint8_t> after = Made(EveryByteChangedLayout());
  for (const auto& point : GameFileMaker::ReleasePatchPoints) after[point.Offset] = point.Value;
  EveryCut(
      16, [&](TestTerminal::Options& options) { return MenuCommand(options, "s", Save.Question); },
      [&] {
        MakeGameFile(EveryByteChangedLayout());
        fs::remove(GameFile + ".bak");
      },
      after);
}

// The correction goes out in five writes: four of the ten bytes, then the
// toggle.
TEST_F(CutAfterEachWrite, ACorrectionLeavesItOldOrNew) {
  GameFileMaker::GameFileLayout corrected = EveryByteChangedLayout();
  corrected.Bytes[325957] = 155;
  corrected.Bytes[325958] = 124;
  corrected.Bytes[325959] = 21;
  for (const auto& point : xData::CorrectionBytes) corrected.Bytes[point.Offset] = point.Value;
  std::vector<std::uint8_t> after = Made(corrected);
  EveryCut(
      5, [&](TestTerminal::Options& options) { return MenuCommand(options, "9", Correction.Question); },
      [&] {
        MakeGameFile(EveryByteChangedLayout());
        fs::remove(GameFile + ".bak");
      },
      after);
}

// --restore from a backup of the release writes the 23 bytes in 16 writes,
// then the correction's in five, all in one change.
TEST_F(CutAfterEachWrite, ARestoreLeavesEverySettingOldOrNew) {
  std::vector<std::uint8_t> after = Made({});
  EveryCut(
      21,
      [&](TestTerminal::Options& options) {
        options.Argv.push_back("--restore");
        Start(options);
        return testing::AssertionSuccess();
      },
      [&] {
        MakeGameFile(EveryByteChangedLayout());
        MakeGameFile({}, GameFile + ".bak");
      },
      after);
}

// --restore is one change: one lock, one flush, and every byte it writes
// compared under that lock (the 23 and all 13 of the correction), each run of
// adjacent bytes written once.
TEST_F(AnotherProgramAtTheFile, ARestoreIsOneChange) {
  MakeGameFile(EveryByteChangedLayout());
  MakeGameFile({}, GameFile + ".bak");
  const std::string log = Root + "/calls.log";
  TestTerminal::Options options = Watched({{"WATCH_MAIN_EXE_LOG", log}});
  options.Argv.push_back("--restore");
  Start(options);
  const auto status = Screen().WaitExit();
  ASSERT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Screen().Output();
  std::ifstream in(log);
  std::string line;
  int locks = 0, flushes = 0, writes = 0;
  bool written = false;
  std::set<long long> readAfterLock;
  bool locked = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    long long offset = 0, count = 0;
    words >> kind >> offset >> count;
    if (kind == "lock") locked = ++locks > 0;
    if (kind == "flush") ++flushes;
    if (kind == "write") {
      ++writes;
      written = true;
    }
    if (kind == "read" && locked && !written) {
      for (long long i = 0; i < count; ++i) readAfterLock.insert(offset + i);
    }
  }
  EXPECT_EQ(locks, 1);
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(writes, 16 + 5);
  for (std::uint32_t offset : CorrectionOffsets()) EXPECT_TRUE(readAfterLock.count(offset)) << offset;
  for (const auto& point : GameFileMaker::ReleasePatchPoints) EXPECT_TRUE(readAfterLock.count(point.Offset)) << point.Offset;
  EXPECT_TRUE(GameBytes() == GameBytes(GameFile + ".bak"));
}

// ---------------------------------------------------------------------------
// A file system without locks, and other lock errors

// Every note that applies shows under the message: a save without a backup
// (something else holds the backup's name) on a file system without locks
// says both. A dry run there answers as the real run does: it would write.
TEST_F(AnotherProgramAtTheFile, WithoutLocksAndWithoutABackupBothNotesShowAndADryRunAgrees) {
  MakeGameFile();
  ASSERT_TRUE(fs::create_directory(GameFile + ".bak"));
  const std::string rules = Root + "/rules.txt";
  std::ofstream(rules) << "rewards_keep_command = yes\n";
  TestTerminal::Options dry = Watched({{"WATCH_MAIN_EXE_FLOCK_ERROR", std::to_string(ENOLCK)}});
  dry.Argv.insert(dry.Argv.end(), {"--import", rules, "--dry-run"});
  dry.StandardOutput = Root + "/stdout";
  Start(dry);
  const auto status = Screen().WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Screen().Output();
  EXPECT_NE(Screen().Output().find("no backup: --restore cannot undo this change"), std::string::npos)
      << Screen().Output();

  ASSERT_TRUE(StartWith(Watched({{"WATCH_MAIN_EXE_FLOCK_ERROR", std::to_string(ENOLCK)}})));
  ASSERT_TRUE(EditOne());
  ASSERT_TRUE(SendAndWait("s", MainRows.Answer, Save.Question));
  ASSERT_TRUE(SendAndWait("y", MainRows.Answer, SavedMessage));
  ASSERT_TRUE(Screen().WaitForText(MainRows.Below, U8(u8"没有备份，也没有加锁：--restore 无法撤销这次修改")))
      << Screen().Dump();
  Screen().Send(Enter);
  ASSERT_TRUE(WaitMainMenu());
  ASSERT_TRUE(ExitProgram());
  EXPECT_EQ(PositionInFile(xData::RewardsKeepCommand), 0);
}

// Where flock fails because the file system has no locks, the change goes
// on without one (the identity and the bytes still compared) and says so
// once, under the first change's message; a lock that fails otherwise fails
// the change and names the error.
TEST_F(AnotherProgramAtTheFile, AFileSystemWithoutLocksStillSavesAndSaysSoOnce) {
  MakeGameFile();
  ASSERT_TRUE(StartWith(Watched({{"WATCH_MAIN_EXE_FLOCK_ERROR", std::to_string(ENOLCK)}})));
  ASSERT_TRUE(EditOne());
  const std::string unlocked = U8(u8"这里无法锁定Main.exe：写入时没有加锁");
  ASSERT_TRUE(SendAndWait("s", MainRows.Answer, Save.Question));
  ASSERT_TRUE(SendAndWait("y", MainRows.Answer, SavedMessage));
  ASSERT_TRUE(Screen().WaitForText(MainRows.Below, unlocked)) << Screen().Dump();
  EXPECT_EQ(Screen().Foreground(Screen().ColumnOf(MainRows.Below, unlocked), MainRows.Below), Red);
  Screen().Send(Enter);
  ASSERT_TRUE(WaitMainMenu());
  EXPECT_EQ(PositionInFile(xData::RewardsKeepCommand), 0);
  // Changed by another program since: still refused without the lock.
  PokeByte(GameFile, 325958, 0x42);
  ASSERT_TRUE(RunExpecting(Correction, CorrectionFailed, true));
  ASSERT_TRUE(ExitProgram());

  // The next run says it again, with its first change only.
  Start(Watched({{"WATCH_MAIN_EXE_FLOCK_ERROR", std::to_string(ENOLCK)}}));
  ASSERT_TRUE(WaitMainMenu());
  for (const bool first : {true, false}) {
    ASSERT_TRUE(SendAndWait("9", MainRows.Answer, Correction.Question));
    ASSERT_TRUE(SendAndWait("y", MainRows.Answer, Corrected));
    if (first) {
      ASSERT_TRUE(Screen().WaitForText(MainRows.Below, unlocked)) << Screen().Dump();
    } else {
      EXPECT_EQ(Screen().ColumnOf(MainRows.Below, unlocked), -1) << "said twice in a run";
    }
    Screen().Send(Enter);
    ASSERT_TRUE(WaitMainMenu());
  }
  ASSERT_TRUE(ExitProgram());

  Start(Watched({{"WATCH_MAIN_EXE_FLOCK_ERROR", std::to_string(EIO)}}));
  ASSERT_TRUE(WaitMainMenu());
  const auto before = GameBytes();
  ASSERT_TRUE(SendAndWait("9", MainRows.Answer, Correction.Question));
  ASSERT_TRUE(SendAndWait("y", MainRows.Answer, CorrectionFailed));
  ASSERT_TRUE(Screen().WaitForText(MainRows.Below, U8(u8"无法锁定Main.exe：Input/output error"))) << Screen().Dump();
  EXPECT_TRUE(GameBytes() == before);
}

// ---------------------------------------------------------------------------
// No backup

// Makes the game's folder refuse new entries for the scope: without write
// permission, or for root (whom permissions do not stop) immutable.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(std::string folder) : folder_(std::move(folder)) {
    if (::geteuid() != 0) {
      made_ = ::chmod(folder_.c_str(), 0555) == 0;
    } else {
      made_ = std::system(("chattr +i '" + folder_ + "' 2>/dev/null").c_str()) == 0;
    }
  }
  ~UnwritableFolder() {
    if (!made_) return;
    if (::geteuid() != 0) {
      ::chmod(folder_.c_str(), 0755);
    } else if (std::system(("chattr -i '" + folder_ + "'").c_str()) != 0) {
      ADD_FAILURE() << "the folder stays immutable: " << folder_;
    }
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;
  bool Made() const { return made_; }

 private:
  std::string folder_;
  bool made_ = false;
};

// Under a menu's message in Chinese, as the menus are; on standard error in
// the player's language (English here).
const std::string MenuNoBackup = U8(u8"没有备份：--restore 无法撤销这次修改");
const std::string NoBackup = "no backup: --restore cannot undo this change";

// In a folder that takes no new file the first change makes no backup: the
// menu's save and the correction say so under their message (in red), an
// import and its dry run say so before the change.
TEST_F(AnotherProgramAtTheFile, AChangeWithoutABackupSaysSo) {
  MakeGameFile();
  UnwritableFolder folder(GameDirectory);
  if (!folder.Made()) GTEST_SKIP() << "the folder cannot be made unwritable here (chattr)";
  ASSERT_TRUE(StartAtMainMenu());
  ASSERT_TRUE(EditOne());
  for (const Command& command : {Save, Correction}) {
    SCOPED_TRACE(command.Name);
    ASSERT_TRUE(SendAndWait(command.Key, MainRows.Answer, command.Question));
    ASSERT_TRUE(SendAndWait("y", MainRows.Answer, command.Success));
    ASSERT_TRUE(Screen().WaitForText(MainRows.Below, MenuNoBackup)) << Screen().Dump();
    EXPECT_EQ(Screen().RowText(MainRows.Below), std::string(25, ' ') + MenuNoBackup);
    EXPECT_EQ(Screen().Foreground(25, MainRows.Below), Red);
    Screen().Send(Enter);
    ASSERT_TRUE(WaitMainMenu());
  }
  ASSERT_TRUE(ExitProgram());
  EXPECT_FALSE(fs::exists(GameFile + ".bak"));

  const std::string rules = Root + "/rules.txt";
  std::ofstream(rules) << "rewards_keep_command = no\n";
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "a dry run" : "an import");
    TestTerminal::Options options = RunOptions();
    options.Argv.insert(options.Argv.end(), {"--import", rules});
    if (dryRun) options.Argv.push_back("--dry-run");
    options.StandardOutput = Root + "/stdout";
    Start(options);
    const auto status = Screen().WaitExit();
    ASSERT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Screen().Output();
    const std::string said = Screen().Output();
    EXPECT_NE(said.find("tervas-adjustor: " + NoBackup), std::string::npos) << said;
    EXPECT_EQ(said.find(NoBackup), said.rfind(NoBackup)) << "said twice: " << said;
  }
  EXPECT_EQ(PositionInFile(xData::RewardsKeepCommand), 1);
}

// ---------------------------------------------------------------------------
// Runs under strace, which slows the writes down or makes a call fail.

std::string FindStrace() {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= directories.size()) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    const std::string candidate = directories.substr(start, end - start) + "/strace";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

class UnderStrace : public AdjustorSession {
 protected:
  // Starts the program under strace with the given filters and waits for the
  // main menu. strace keeps the fatal signals away from itself (-I3), so
  // that the ones typed at the terminal reach the program alone.
  void StartUnderStrace(const std::vector<std::string>& filters) {
    const std::string strace = FindStrace();
    if (strace.empty()) GTEST_SKIP() << "strace is not installed";
    // ptrace may be forbidden (a container without the capability).
    if (std::system((strace + " -o /dev/null true >/dev/null 2>&1").c_str()) != 0) {
      GTEST_SKIP() << "strace cannot trace here";
    }
    TestTerminal::Options options = RunOptions();
    options.Argv = {strace, "-o", "/dev/null", "-I3"};
    options.Argv.insert(options.Argv.end(), filters.begin(), filters.end());
    options.Argv.push_back(Program);
    Session_ = std::make_unique<TestTerminal::Session>(options);
    ASSERT_TRUE(Session_->WaitForCursor(33, MainRows.Choice, 30s)) << Session_->Dump();
  }
  TestTerminal::Session& Traced() { return *Session_; }

  // The patch points whose byte in the file is the release's default.
  int DefaultsInFile() {
    const auto bytes = GameBytes();
    int count = 0;
    for (const auto& point : GameFileMaker::ReleasePatchPoints) count += bytes[point.Offset] == point.Value;
    return count;
  }

  void TearDown() override {
    Session_.reset();
    AdjustorSession::TearDown();
  }

  std::unique_ptr<TestTerminal::Session> Session_;
};

// Ctrl+C and Ctrl+\ typed while the 23 bytes are being written (each write
// slowed to 0.3 s) wait until the save is complete; then the run ends of the
// signal with the terminal given back.
TEST_F(UnderStrace, ASignalDuringASaveWaitsForAllTwentyThreeBytes) {
  struct Interrupt {
    const char* Name;
    const char* Keys;
    int Signal;
  };
  for (const Interrupt& interrupt : {Interrupt{"Ctrl+C", "\x03", SIGINT}, Interrupt{"Ctrl+\\", "\x1c", SIGQUIT}}) {
    SCOPED_TRACE(interrupt.Name);
    MakeGameFile(NoDefaultsLayout());
    StartUnderStrace({"-e", "trace=pwrite64", "-e", "inject=pwrite64:delay_exit=300000"});
    auto& screen = Traced();
    screen.Send("D");
    ASSERT_TRUE(screen.WaitForText(MainRows.Answer, U8(u8"确认都恢复到默认值吗")));
    screen.Send("y");
    ASSERT_TRUE(screen.WaitForText(MainRows.Answer, U8(u8"已恢复到默认值")));
    screen.Send(Enter);
    ASSERT_TRUE(screen.WaitForCursor(33, MainRows.Choice));
    ASSERT_EQ(DefaultsInFile(), 0);

    screen.Send("s");
    ASSERT_TRUE(screen.WaitForText(MainRows.Answer, U8(u8"确认保存修改到文件吗")));
    screen.Send("y");
    int written = 0;
    ASSERT_TRUE(screen.WaitUntil([&] { return (written = DefaultsInFile()) > 0; }, "the first byte written", 30s));
    ASSERT_LT(written, xData::PatchPointCount) << "the save ended before the signal could come";
    screen.Send(interrupt.Keys);

    const auto status = screen.WaitExit(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == interrupt.Signal) << *status;
    EXPECT_EQ(DefaultsInFile(), xData::PatchPointCount);
    EXPECT_FALSE(screen.AlternateScreen());
    EXPECT_TRUE(screen.CursorVisible());
    const termios modes = screen.TermiosNow();
    EXPECT_TRUE((modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0);
    Session_.reset();
    fs::remove(GameFile + ".bak");
  }
}

// Bytes that cannot be flushed to the disk are a failed save, not a success.
TEST_F(UnderStrace, AFailedFlushIsAFailedSave) {
  MakeGameFile();
  StartUnderStrace({"-e", "trace=fsync", "-e", "inject=fsync:error=EIO"});
  auto& screen = Traced();
  screen.Send("2");
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, YesNo));
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForCursor(33, MainRows.Choice));
  screen.Send("s");
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, U8(u8"确认保存修改到文件吗")));
  screen.Send("y");
  EXPECT_TRUE(screen.WaitForText(MainRows.Answer, SaveFailed)) << screen.Dump();
  // The backup could not be flushed either, so none was put in place.
  EXPECT_FALSE(fs::exists(GameFile + ".bak"));
}

}  // namespace
}  // namespace AdjustorTest
