// Reading the command line. It is small on purpose: one optional operand and
// the two options every POSIX tool understands.
#include "CommandLine.h"

namespace Adjustor {

namespace {

constexpr const char* ProgramName = "tervas-adjustor";

CommandLine Misuse(std::string problem) {
  CommandLine line;
  line.What = Request::Misuse;
  line.Problem = std::string(ProgramName) + ": " + problem;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (isOption) {
      if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "-h" || argument == "--help") {
        // Help wins over everything else on the line, as the user asked for it.
        CommandLine help;
        help.What = Request::Help;
        return help;
      } else if (argument == "-V" || argument == "--version") {
        if (line.What == Request::Run) line.What = Request::Version;
      } else {
        return Misuse("unknown option '" + argument + "'");
      }
      continue;
    }
    if (argument.empty()) return Misuse("an empty game directory names nothing");
    if (line.GameArgument) return Misuse("only one game directory or game file can be given");
    line.GameArgument = argument;
  }
  return line;
}

std::string UsageText() {
  return
      "Usage: tervas-adjustor [GAME-DIR | PATH-TO-Main.exe]\n"
      "       tervas-adjustor -h | --help\n"
      "       tervas-adjustor -V | --version\n"
      "\n"
      "Changes rules of the DOS game Tervaskolmirand inside its Main.exe, in\n"
      "Chinese menus on the terminal (80 x 24 at least, UTF-8 or GBK).\n"
      "\n"
      "GAME-DIR names the directory that holds Main.exe; PATH-TO-Main.exe names the\n"
      "game file itself. Without it, Main.exe is looked for beside the program, in\n"
      "the directory above it, in the directory named by the first line of the .ini\n"
      "file beside the program (tervas-adjustor.ini), then in the current directory.\n"
      "A directory without Main.exe may hold it under one name in other letter case\n"
      "(MAIN.EXE).\n"
      "\n"
      "Options:\n"
      "  -h, --help      show this text and exit\n"
      "  -V, --version   show the version and exit\n"
      "  --              end of options: a path beginning with '-' may follow\n"
      "\n"
      "Keys: the digits pick menu entries, S saves, D restores the defaults, H shows\n"
      "hints, 0, Backspace or Esc go back or leave. Questions take Y, N or Esc;\n"
      "numbers are typed and ended with Enter.\n"
      "\n"
      "Files:\n"
      "  Main.exe        changed only by a save (S, Y) or the correction (9, Y),\n"
      "                  keeping its size and timestamps\n"
      "  Main.exe.bak    a copy of Main.exe made beside it before its first change\n"
      "  tervas-adjustor.ini\n"
      "                  optional, beside the program: first line = game directory\n"
      "  Tervaskolmirand Adjustor.lock\n"
      "                  the lock that lets one copy run per user (POSIX), in\n"
      "                  $XDG_RUNTIME_DIR, else in ~/.cache/tervas-adjustor/\n"
      "\n"
      "Exit status:\n"
      "  0  exit confirmed, another copy already running, help or version shown\n"
      "  1  an error ended the run (reported on standard error), ended input included\n"
      "  2  no game file, not the known release, game file unreadable, or a wrong\n"
      "     command line\n";
}

std::string VersionLine(const std::string& versionText) { return std::string(ProgramName) + " " + versionText + "\n"; }

}  // namespace Adjustor
