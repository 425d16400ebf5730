// The run from the process start to the first main menu, and its ends: a
// second copy leaves with one line on stderr, a missing, unknown or unreadable game file ends
// on a framed message once a key is pressed.
#include <iostream>
#include <string>
#include <vector>

#include "Startup.h"

#include "Program.h"
#include "locate/FailureNote.h"
#include "locate/GameLocator.h"
#include "menus/MenuLoop.h"
#include "platform/PlainText.h"
#include "platform/Process.h"
#include "menus/Screens.h"
#include "SharedState.h"
#include "xData.h"
#include "xUnit.h"

namespace Adjustor {

namespace {

constexpr std::string_view NoGameFile =
    "未发现Tervaskolmirand的执行文件，请把本程序拷贝到Tervaskolmirand的目录中，再运行。";
constexpr std::string_view UnknownGameFile =
    "当前目录未找到有效的Tervaskolmirand执行文件，请把本程序拷贝到Tervaskolmirand的目录";
constexpr std::string_view UnreadableGameFile =
    "无法从当前目录中的Tervaskolmirand执行文件读取数据，请确认当前目录中的文件可读写！";

// The framed failure message; the run ends once Enter, Esc or Space is
// pressed. The note follows on standard error once the terminal is given
// back, where it stays readable after the run.
void ShowFailure(std::string_view message, const std::string& note) {
  const std::string rule(79, '-');
  WriteLine(rule);
  WriteLine(message);
  WriteLine(rule);
  std::cout << "请按回车键退出..." << std::flush;
  wConsole::WaitKey(true);
  wConsole::EndSession();
  PrintError(note + "\n");
  // A console opened for this run alone closes with it: the note of where
  // the program looked stays until a key is pressed.
  KeepErrorReportVisible();
}

}  // namespace

int RunAdjustor(const std::optional<std::string>& gameArgument) {
  if (!TerminalCanShowScreens()) return ExitFailure;
  if (!ClaimSingleInstance()) return ExitOrderly;
  // The screen is the program's from here; main gives it back on every way out.
  wConsole::SetTitle(ConsoleTitle);
  wConsole::BeginSession();
  // A signal held during a change that then ends the run by its default
  // action gives the terminal back first, as the handled ones do.
  xData::SetBeforeHeldSignalEnds(wConsole::EndSession);
  ShowBanner();
  const GameFileChoice game = ChooseGameFile(gameArgument);
  GamePath = game.Path;
  // A failure screen is no orderly end: a launcher or a script must be able
  // to tell it from the confirmed exit.
  if (!game.Checked && !xData::CheckGameFile(GamePath)) {
    if (!game.Skipped.empty()) {
      // The search passed over files that are not the game, and found none.
      ShowFailure(UnknownGameFile, NotFoundNote(game.Looked, game.Skipped));
    } else if (xUnit::FileExists(GamePath)) {
      ShowFailure(UnknownGameFile, NotAcceptedNote(GamePath));
    } else {
      // An argument that is no directory was taken as the game file itself.
      const bool namedFile = gameArgument && GamePath == *gameArgument;
      ShowFailure(NoGameFile, namedFile ? NoFileAtNote(GamePath) : NotFoundNote(game.Looked));
    }
    return ExitFailure;
  }
  ModifiedFlag = false;
  xData::InitDefaults();
  if (!xData::LoadTable(GamePath, xData::CurrentTable)) {
    ShowFailure(UnreadableGameFile, UnreadableNote(GamePath));
    return ExitFailure;
  }
  MainMenu();
  return ExitOrderly;
}

}  // namespace Adjustor
