// The floor of the start-up benchmark: the least a program can do to show a
// frame as large as the adjustor's first main menu (22 rows of text, the
// cursor on the choice point at column 33 of row 20) in one write, then wait
// for a key with the terminal out of line mode.
#include <termios.h>
#include <unistd.h>

#include <string>

namespace {

std::string Text(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

std::string Frame() {
  const std::string stars(79, '*'), hollow = "**" + std::string(75, ' ') + "**", item(25, ' ');
  const std::string separator = std::string(22, ' ') + std::string(36, '=');
  const std::string rows[] = {
      stars,
      hollow,
      "**" + std::string(18, ' ') + "Parameter Adjustor for Tervaskolmirand" + std::string(19, ' ') + "**",
      "**" + std::string(28, ' ') + "1.02 (Build 111116)" + std::string(28, ' ') + "**",
      hollow,
      "**     " + Text(u8"本工具免费使用，不附带任何担保；修改游戏文件之前，请先做好备份。") + "      **",
      stars,
      "",
      std::string(33, ' ') + Text(u8"主 功 能 菜 单"),
      separator,
      item + Text(u8"[1].君主可任命自己为军师(否)"),
      item + Text(u8"[2].进行赏赐不会消耗指令(否)"),
      item + Text(u8"[3].武将被俘后不会被剁掉(否)"),
      item + Text(u8"[4].战场上学习阵型的几率(20%)"),
      item + Text(u8"[5].可重复任命同一个将军位(否)"),
      item + Text(u8"[6].在情报中显示隐居的武将(否)"),
      item + Text(u8"[7].被灭国的电脑君主必投降(否)"),
      item + Text(u8"[8].武将必杀和隐藏武力数据调整"),
      item + Text(u8"[9].修正(有援军/智力与政治对调)"),
      item + Text(u8"[S].保存 [D].默认 [0].退出程序"),
      item + Text(u8"请选择："),
      separator,
  };
  std::string frame = "\x1b[H\x1b[2J";
  for (const std::string& row : rows) frame += row + "\r\n";
  return frame + "\x1b[21;34H";  // 1-based: row 20, column 33
}

}  // namespace

int main() {
  termios saved{};
  const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios keys = saved;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  }
  const std::string frame = Frame();
  const bool shown = write(STDOUT_FILENO, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
  char key = 0;
  const bool answered = read(STDIN_FILENO, &key, 1) == 1;
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return shown && answered ? 0 : 1;
}
