// The start banner: seven framed lines of 79 columns with the title in yellow
// and the program's version text in dark grey.
#include <iostream>
#include <string>

#include "menus/MenuLoop.h"
#include "platform/Process.h"
#include "menus/Screens.h"
#include "xUnit.h"

namespace Adjustor {

namespace {

constexpr char RightsNotice[] = "**     本工具免费使用，不附带任何担保；修改游戏文件之前，请先做好备份。      **";
static_assert(sizeof RightsNotice - 1 == 79, "the rights notice fills the 79 columns of the frame");

// A framed line with a coloured piece: the stream text before it is flushed so
// that the piece lands right behind it.
void FramedLine(const std::string& before, std::string_view piece, std::uint16_t colour, const std::string& after) {
  std::cout << before << std::flush;
  wConsole::WriteColor(piece, colour, false);
  WriteLine(after);
}

}  // namespace

void ShowBanner() {
  const std::string stars(79, '*');
  const std::string empty = "**" + std::string(75, ' ') + "**";
  WriteLine(stars);
  WriteLine(empty);
  FramedLine("**" + std::string(18, ' '), "Parameter Adjustor for Tervaskolmirand", wConsole::Yellow,
             std::string(19, ' ') + "**");
  FramedLine("**" + std::string(28, ' '), xUnit::GetProductVersion(OwnExecutablePath()), wConsole::DarkGrey,
             std::string(28, ' ') + "**");
  WriteLine(empty);
  WriteLine(RightsNotice);
  WriteLine(stars);
}

}  // namespace Adjustor
