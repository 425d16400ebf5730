// console_probe: drives wConsole through steps given on the command line, one
// argument per step, so tests on a pseudo-terminal exercise the real backend.
//
//   title TEXT          SetTitle, BeginSession         result title=0|1
//   stream TEXT         std::cout << TEXT << flush
//   streamln TEXT       std::cout << TEXT << endl
//   color C TEXT        WriteColor(TEXT, C, false)
//   colorln C TEXT      WriteColor(TEXT, C, true)
//   goto X Y            GotoXY                         result goto=0|1
//   clear X Y           ClearFrom                      result clear=0|1
//   where               WhereXY                        result where=X,Y (or where=none)
//   key [CODES] [map]   ReadKeyFrom(CODES, map)        result key=N
//                       CODES: comma-separated decimal codes; none or "any": any key
//   waitkey [enter]     WaitKey(true), or WaitKey(false) with "enter"
//   readline            ReadLine                       result line=TEXT
//   banner              the start banner's frame on rows 0..6
//   menu                a menu page on rows 8..21, cursor left at its choice point
//   print               writes the results since the last print through the
//                       stream, separated by blanks, with a line end
//   log PATH            appends every result from now on to PATH (one per line)
//   stats PATH          writes the console's output counters to PATH
//   ignore-hangup       SIGHUP ignored from now on (before "title")
//   await-hangup        waits until the terminal on standard output hangs up
//   end                 EndSession
//   exit N              std::exit(N)
//
// TEXT is UTF-8 (converted to GBK, the program's encoding); \xHH puts a raw
// byte, \\ a backslash. Like the application, the probe turns on exceptions
// for std::cout and, when a step throws, gives the terminal back, reports on
// stderr (and as error=WHAT in the log) and exits with 1.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ConsoleStats.h"
#include "TestText.h"
#include "wConsole.h"

namespace {

std::string results;  // since the last print
std::string logPath;

// UTF-8 text with \xHH escapes to the GBK bytes the program would hold.
std::string Text(std::string_view arg) {
  std::string out, run;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (arg[i] == '\\' && i + 1 < arg.size() && arg[i + 1] == '\\') {
      run += '\\';
      ++i;
    } else if (arg[i] == '\\' && i + 3 < arg.size() && arg[i + 1] == 'x') {
      out += TestText::GbkFromUtf8(run);
      run.clear();
      out += static_cast<char>(std::stoi(std::string(arg.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      run += arg[i];
    }
  }
  return out + TestText::GbkFromUtf8(run);
}

void Result(const std::string& result) {
  results += (results.empty() ? "" : " ") + result;
  if (!logPath.empty()) std::ofstream(logPath, std::ios::app) << result << '\n';
}

// The start banner's frame: seven lines of 79 columns, a coloured title.
void Banner() {
  const std::string stars(79, '*');
  const std::string empty = "**" + std::string(75, ' ') + "**";
  std::cout << stars << std::endl << empty << std::endl;
  std::cout << "**" << std::string(18, ' ') << std::flush;
  wConsole::WriteColor("Console probe for the adjustor's screen", 6, false);
  std::cout << std::string(18, ' ') << "**" << std::endl;
  std::cout << "**" << std::string(28, ' ') << std::flush;
  wConsole::WriteColor("1.02 (Build 111116)", 0, false);
  std::cout << std::string(28, ' ') << "**" << std::endl;
  std::cout << empty << std::endl << empty << std::endl << stars << std::endl;
}

// A value part in dark grey between brackets in the default colour.
void MenuValue(const std::string& value) {
  std::cout << "(" << std::flush;
  wConsole::WriteColor(value, 0, false);
  std::cout << ")" << std::endl;
}

// A menu page drawn as the application draws its menus.
void Menu() {
  wConsole::GotoXY(0, 0);
  wConsole::ClearFrom(0, 8);
  wConsole::WriteColor("                                 测 试 菜 单", 4, true);
  const std::string separator = "                      ====================================";
  std::cout << separator << std::endl;
  const char* items[] = {"[1].第一项开关", "[2].第二项开关", "[3].第三项开关", "[4].百分比", "[5].第五项开关",
                         "[6].第六项开关", "[7].第七项开关"};
  const char* values[] = {"否", "是", "否", "20%", "否", "是", "否"};
  for (int i = 0; i < 7; ++i) {
    std::cout << "                         " << items[i] << std::flush;
    MenuValue(values[i]);
  }
  std::cout << "                         [8].下一页" << std::endl;
  std::cout << "                         [9].修正" << std::endl;
  wConsole::WriteColor("                         [S].保存 [D].默认 [0].退出程序", 2, true);
  wConsole::WriteColor("                         请选择：", 6, false);
  std::int16_t x = 0, y = 0;
  wConsole::WhereXY(x, y);
  std::cout << std::endl << separator << std::endl;
  wConsole::GotoXY(x, y);
}

std::vector<std::string> Words(const std::string& step, std::string& rest, int count) {
  std::vector<std::string> words;
  std::size_t at = 0;
  for (int i = 0; i < count && at <= step.size(); ++i) {
    std::size_t space = step.find(' ', at);
    if (space == std::string::npos) {
      words.push_back(step.substr(at));
      at = step.size() + 1;
    } else {
      words.push_back(step.substr(at, space - at));
      at = space + 1;
    }
  }
  rest = at <= step.size() ? step.substr(at) : std::string();
  return words;
}

void Run(const std::string& step) {
  std::string rest;
  const std::string command = Words(step, rest, 1)[0];
  if (command == "title") {
    const bool named = wConsole::SetTitle(Text(rest));
    wConsole::BeginSession();
    Result("title=" + std::to_string(named));
  } else if (command == "stream") {
    std::cout << Text(rest) << std::flush;
  } else if (command == "streamln") {
    std::cout << Text(rest) << std::endl;
  } else if (command == "color" || command == "colorln") {
    std::string text;
    auto words = Words(rest, text, 1);
    wConsole::WriteColor(Text(text), static_cast<std::uint16_t>(std::stoi(words[0])), command == "colorln");
  } else if (command == "goto" || command == "clear") {
    std::string ignored;
    auto words = Words(rest, ignored, 2);
    const auto x = static_cast<std::int16_t>(std::stoi(words.at(0)));
    const auto y = static_cast<std::int16_t>(std::stoi(words.at(1)));
    const bool ok = command == "goto" ? wConsole::GotoXY(x, y) : wConsole::ClearFrom(x, y);
    Result(command + "=" + std::to_string(ok));
  } else if (command == "where") {
    std::int16_t x = 0, y = 0;
    Result(wConsole::WhereXY(x, y) ? "where=" + std::to_string(x) + "," + std::to_string(y) : "where=none");
  } else if (command == "key") {
    wConsole::KeySet keys;
    bool map = false;
    std::istringstream words(rest);
    std::string word;
    while (words >> word) {
      if (word == "map") {
        map = true;
      } else if (word != "any") {
        std::istringstream codes(word);
        std::string code;
        while (std::getline(codes, code, ',')) keys.push_back(static_cast<std::uint8_t>(std::stoi(code)));
      }
    }
    Result("key=" + std::to_string(wConsole::ReadKeyFrom(keys, map)));
  } else if (command == "waitkey") {
    wConsole::WaitKey(rest != "enter");
  } else if (command == "readline") {
    Result("line=" + TestText::Utf8FromGbk(wConsole::ReadLine()));
  } else if (command == "banner") {
    Banner();
  } else if (command == "menu") {
    Menu();
  } else if (command == "print") {
    std::cout << TestText::GbkFromUtf8(results) << std::endl;
    results.clear();
  } else if (command == "log") {
    logPath = rest;
  } else if (command == "stats") {
    const auto s = wConsole::detail::Stats();
    std::ofstream(rest) << "frames=" << s.Frames << "\nframeBytes=" << s.FrameBytes << "\nframeWrites=" << s.FrameWrites
                        << "\nallWrites=" << s.AllWrites << "\n";
  } else if (command == "ignore-hangup") {
    signal(SIGHUP, SIG_IGN);
  } else if (command == "await-hangup") {
    for (;;) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      if (poll(&out, 1, -1) == 1 && (out.revents & (POLLHUP | POLLERR))) break;
      pollfd none{-1, 0, 0};
      poll(&none, 1, 20);  // the terminal is writable until it hangs up
    }
  } else if (command == "end") {
    wConsole::EndSession();
  } else if (command == "exit") {
    std::exit(std::stoi(rest));
  } else {
    throw std::invalid_argument("unknown step: " + step);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.exceptions(std::ios::badbit | std::ios::failbit);
  try {
    for (int i = 1; i < argc; ++i) Run(argv[i]);
    return 0;
  } catch (const std::exception& e) {
    wConsole::EndSession();
    if (!logPath.empty()) std::ofstream(logPath, std::ios::app) << "error=" << e.what() << '\n';
    std::cerr << "console_probe: " << e.what() << std::endl;
    return 1;
  }
}
