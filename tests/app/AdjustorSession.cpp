/*
 * Sets up and drives the end-to-end tests. SetUp gives each test its own game, home and runtime
 * directories and a copy of the program. The other helpers start that program on a terminal
 * session and wait for its screens. Session_ holds the one running program; Screen() dereferences
 * it, so it is only valid after Start or StartAtMainMenu. GameFileMade_ lets a test make its own
 * Main.exe first, which StartAtMainMenu then leaves alone.
 */
#include "AdjustorSession.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <termios.h>

#include <filesystem>

#include "xData.h"

namespace AdjustorTest {

namespace fs = std::filesystem;

// Items start at column 25. The title starts at column 33 and the separators at column 22, each 36
// columns wide, so the lines compare whole with RowText.
std::vector<std::string> DefaultMainMenu() {
  const std::string item(25, ' ');
  return {
      std::string(33, ' ') + U8(u8"主 功 能 菜 单"),
      std::string(22, ' ') + std::string(36, '='),
      item + U8(u8"[1].君主可任命自己为军师(否)"),
      item + U8(u8"[2].进行赏赐不会消耗指令(否)"),
      item + U8(u8"[3].武将被俘后不会被剁掉(否)"),
      item + U8(u8"[4].战场上学习阵型的几率(20%)"),
      item + U8(u8"[5].可重复任命同一个将军位(否)"),
      item + U8(u8"[6].在情报中显示隐居的武将(否)"),
      item + U8(u8"[7].被灭国的电脑君主必投降(否)"),
      item + U8(u8"[8].武将必杀和隐藏武力数据调整"),
      item + U8(u8"[9].修正(有援军/智力与政治对调)"),
      item + U8(u8"[S].保存 [D].默认 [0].退出程序"),
      item + U8(u8"请选择："),
      std::string(22, ' ') + std::string(36, '='),
  };
}

// Width is counted from the lead byte alone: any byte from 0x80 up counts two columns. For
// example, "[1].主" is 3 + 1 + 2 = 6 columns, the 主 being 3 bytes.
int Columns(const std::string& utf8) {
  int columns = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    columns += length == 1 ? 1 : 2;
    i += length;
  }
  return columns;
}

void AdjustorSession::SetUp() {
  Root = Dir_.Path();
  GameDirectory = Root + "/game";
  HomeDirectory = Root + "/home";
  RuntimeDirectory = Root + "/run";
  fs::create_directory(GameDirectory);
  // Only home and run are restricted: owner_all with replace leaves them mode 0700, as a runtime
  // directory needs.
  for (const std::string& own : {HomeDirectory, RuntimeDirectory}) {
    fs::create_directory(own);
    fs::permissions(own, fs::perms::owner_all, fs::perm_options::replace);
  }
  Program = GameDirectory + "/tervas-adjustor";
  GameFile = GameDirectory + "/Main.exe";
  fs::copy_file(ADJUSTOR_EXECUTABLE, Program);
}

void AdjustorSession::TearDown() {
  // The program ends before its directory goes with the fixture.
  Session_.reset();
}

// A failed ASSERT_TRUE only returns from this helper and leaves GameFileMade_ false, so callers
// check HasFatalFailure afterwards.
void AdjustorSession::MakeGameFile(const GameFileMaker::GameFileLayout& layout, std::string path) {
  if (path.empty()) path = GameFile;
  ASSERT_TRUE(GameFileMaker::WriteGameFile(path, layout)) << path;
  GameFileMade_ = true;
}

void AdjustorSession::PlaceProgram(const std::string& directory) {
  fs::create_directories(directory);
  const std::string moved = directory + "/tervas-adjustor";
  fs::rename(Program, moved);
  Program = moved;
}

TestTerminal::Options AdjustorSession::RunOptions(const std::string& workingDirectory) const {
  TestTerminal::Options options;
  options.Argv = {Program};
  // An empty workingDirectory means the directory the program sits in now, which follows
  // PlaceProgram's moves.
  options.WorkingDirectory = workingDirectory.empty() ? fs::path(Program).parent_path().string() : workingDirectory;
  // HOME and XDG_RUNTIME_DIR point into the test's own directories, so no user file or lock
  // outside the test is met.
  options.Environment = {{"HOME", HomeDirectory}, {"XDG_CONFIG_HOME", ""}, {"XDG_RUNTIME_DIR", RuntimeDirectory}};
  return options;
}

TestTerminal::Session& AdjustorSession::Start(const std::string& workingDirectory) {
  return Start(RunOptions(workingDirectory));
}

TestTerminal::Session& AdjustorSession::Start(const TestTerminal::Options& options) {
  Session_ = std::make_unique<TestTerminal::Session>(options);
  return *Session_;
}

testing::AssertionResult AdjustorSession::StartAtMainMenu(const GameFileMaker::GameFileLayout& layout) {
  if (!GameFileMade_) MakeGameFile(layout);
  // MakeGameFile's assertion cannot stop this caller, so the failure is turned into a result here.
  if (HasFatalFailure()) return testing::AssertionFailure() << "no game file to start on";
  Start();
  return WaitMainMenu();
}

void AdjustorSession::TypeLine(const std::string& line) {
  // Typed at once, as a user who types fast or pastes would: the program must
  // take the line whether it arrives before or after it starts reading lines.
  Screen().Send(line + "\r");
}

testing::AssertionResult AdjustorSession::SendAndWait(const std::string& keys, int row, const std::string& text) {
  Screen().Send(keys);
  return Screen().WaitForText(row, text);
}

testing::AssertionResult AdjustorSession::ExitQuestionIn(int colour) {
  RETURN_IF_FAILED(SendAndWait("0", MainRows.Answer, YesNo));
  // The colour is read at the first column of 确认 while the question is still shown, before Esc
  // redraws the menu.
  const int column = Screen().ColumnOf(MainRows.Answer, U8(u8"确认"));
  const int shown = Screen().Foreground(column, MainRows.Answer);
  Screen().Send(Esc);
  RETURN_IF_FAILED(WaitMainMenu());
  if (shown == colour) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the exit question was asked in colour " << shown << ", not " << colour;
}

testing::AssertionResult AdjustorSession::ExitProgram() {
  RETURN_IF_FAILED(SendAndWait("0", MainRows.Answer, YesNo));
  Screen().Send("y");
  // An empty optional means the program did not end within the wait. A run killed by a signal
  // fails the WIFEXITED test below.
  const auto status = Screen().WaitExit();
  if (!status.has_value()) return testing::AssertionFailure() << "the program did not end";
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    return testing::AssertionFailure() << "the program did not end with exit code 0 (wait status " << *status << ")";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult AdjustorSession::SaveExpecting(const std::string& message) {
  RETURN_IF_FAILED(SendAndWait("s", MainRows.Answer, U8(u8"确认保存修改到文件吗？(Y=是，N=否)")));
  RETURN_IF_FAILED(SendAndWait("y", MainRows.Answer, message));
  Screen().Send(Enter);
  return WaitMainMenu();
}

void AdjustorSession::ExpectRows(int first, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = first + static_cast<int>(i);
    EXPECT_EQ(Screen().RowText(row), rows[i]) << "row " << row << "\n" << Screen().Dump();
  }
}

std::vector<std::uint8_t> AdjustorSession::GameBytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(GameFileMaker::ReadWholeFile(path.empty() ? GameFile : path, bytes));
  return bytes;
}

int AdjustorSession::PositionInFile(int position) {
  const auto bytes = GameBytes();
  // Positions count from 1 and index ReleasePatchPoints from 0; at() throws for a position outside
  // the table.
  const auto offset = GameFileMaker::ReleasePatchPoints.at(static_cast<std::size_t>(position - 1)).Offset;
  // A file too short to reach the offset gives -1, which no byte value can equal.
  return offset < bytes.size() ? bytes[offset] : -1;
}

}  // namespace AdjustorTest
