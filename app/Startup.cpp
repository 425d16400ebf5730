// The run from the process start to the first main menu, and its ends: a
// second copy leaves with one line on stderr, a missing, unknown or unreadable game file ends
// on a framed message once a key is pressed.
#include <iostream>
#include <string>

#include "Adjustor.h"
#include "CommandLine.h"
#include "GameLocator.h"
#include "MenuView.h"
#include "Process.h"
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

// The framed failure message; the run ends once Enter, Esc or Space is pressed.
void ShowFailure(std::string_view message) {
  const std::string rule(79, '-');
  WriteLine(rule);
  WriteLine(message);
  WriteLine(rule);
  std::cout << "请按回车键退出..." << std::flush;
  wConsole::WaitKey(true);
}

}  // namespace

int RunAdjustor(const std::optional<std::string>& gameArgument) {
  if (!TerminalCanShowScreens()) return ExitFailure;
  if (!ClaimSingleInstance()) return ExitOrderly;
  // The screen is the program's from here; main gives it back on every way out.
  wConsole::SetTitle(ConsoleTitle);
  wConsole::BeginSession();
  ShowBanner();
  GamePath = gameArgument ? GameFileNamedBy(*gameArgument) : FindGameFile();
  // A failure screen is no orderly end: a launcher or a script must be able
  // to tell it from the confirmed exit.
  if (!xData::CheckGameFile(GamePath)) {
    ShowFailure(xUnit::FileExists(GamePath) ? UnknownGameFile : NoGameFile);
    return ExitFailure;
  }
  ModifiedFlag = false;
  xData::InitDefaults();
  if (!xData::LoadTable(GamePath, xData::CurrentTable)) {
    ShowFailure(UnreadableGameFile);
    return ExitFailure;
  }
  MainMenu();
  return ExitOrderly;
}

}  // namespace Adjustor
