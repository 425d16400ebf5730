// Saving and the correction end to end when the game file is not what the
// program found at start-up, when a signal comes in the middle of a save, and
// when the bytes cannot be flushed to the disk.
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "AdjustorSession.h"
#include "ScreenRows.h"

namespace AdjustorTest {
namespace {

namespace fs = std::filesystem;

const std::string Saved = U8(u8"保存到文件成功，按回车键返回...");
const std::string SaveFailed = U8(u8"保存到文件失败，按回车键返回...");
const std::string Corrected = U8(u8"已完成相关修正，按回车键返回...");
const std::string CorrectionFailed = U8(u8"存盘时出现异常，按回车键返回...");

struct Command {
  const char* Name;
  const char* Key;          // S or 9
  std::string Question;     // shown after the key
  std::string Success;
  std::string Failure;
};
const Command Save{"Save", "s", U8(u8"确认保存修改到文件吗"), Saved, SaveFailed};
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
  // Runs the command to its message and back to the menu.
  void Run(const Command& command, const std::string& message) {
    Screen().Send(command.Key);
    ASSERT_TRUE(Screen().WaitForText(MainRows.Answer, command.Question));
    Screen().Send("y");
    ASSERT_TRUE(Screen().WaitForText(MainRows.Answer, message)) << Screen().Dump();
    EXPECT_EQ(Screen().Foreground(Screen().ColumnOf(MainRows.Answer, message), MainRows.Answer), message == command.Failure ? Red : Yellow);
    Screen().Send(Enter);
    ASSERT_TRUE(Screen().WaitForCursor(33, MainRows.Choice));
  }
};

// The command fails with its message and writes nothing into what is there
// now; after the game file is put back, the same command in the same run
// succeeds.
TEST_P(FileChangedUnderTheProgram, FailsWithoutWritingAndSucceedsOnceTheFileIsBack) {
  const auto& [command, replacement] = GetParam();
  MakeGameFile();
  ASSERT_TRUE(StartAtMainMenu());
  auto& screen = Screen();
  // An edit, so that the save has something to write.
  screen.Send("2");
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, U8(u8"(Y=是，N=否)")));
  screen.Send("y");
  ASSERT_TRUE(screen.WaitForText(MainRows.Line(2), U8(u8"(是)")));
  ASSERT_TRUE(screen.WaitForCursor(33, MainRows.Choice));

  replacement.Apply(GameFile);
  const bool isFile = fs::is_regular_file(GameFile);
  const auto before = isFile ? GameBytes() : std::vector<std::uint8_t>{};
  Run(command, command.Failure);
  if (isFile) {
    EXPECT_TRUE(GameBytes() == before) << "the changed file was written";
  }
  EXPECT_FALSE(fs::exists(GameFile + ".bak"));

  fs::remove_all(GameFile);
  MakeGameFile();
  const auto original = GameBytes();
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
    ASSERT_TRUE(Session_->WaitForCursor(33, 20, 30s)) << Session_->Dump();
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

// A file whose 23 bytes all differ from the defaults; [D] then makes the
// save write every one of them.
GameFileMaker::GameFileLayout NoDefaults() {
  GameFileMaker::GameFileLayout layout;
  for (int position = 1; position <= 23; ++position) {
    layout.Positions[position] =
        static_cast<std::uint8_t>(GameFileMaker::ReleasePatchPoints[position - 1].Value ^ 0x5A);
  }
  return layout;
}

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
    MakeGameFile(NoDefaults());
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
    ASSERT_LT(written, 23) << "the save ended before the signal could come";
    screen.Send(interrupt.Keys);

    const auto status = screen.WaitExit(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == interrupt.Signal) << *status;
    EXPECT_EQ(DefaultsInFile(), 23);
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
  ASSERT_TRUE(screen.WaitForText(MainRows.Answer, U8(u8"(Y=是，N=否)")));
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
