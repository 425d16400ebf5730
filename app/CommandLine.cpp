// Reading the command line: one optional operand, the two options every
// POSIX tool understands, and the settings actions. The options are a table;
// the loop below only looks them up.
#include "CommandLine.h"

#include <string_view>

#include "SettingsFileIo.h"
#include "SettingsText.h"

namespace Adjustor {

namespace {

// Prefixes every misuse problem and the version line, so a stray option reads "tervas-adjustor:
// unknown option '-x'".
constexpr const char* ProgramName = "tervas-adjustor";

// What an option does: ask for one request, or change the request (dry run).
struct OptionForm {
  // Empty means the option has no short form; FindOption checks for empty, so an empty argument
  // never matches here and instead reaches the operand check, which refuses it.
  std::string_view Short;  // "-h"; empty: none
  std::string_view Long;   // "--help"
  // The Run entry stands for --dry-run: ParseCommandLine sets DryRun for it and leaves What alone.
  Request What;            // Run: a modifier, not a request
  // The argument after such an option is taken as its file whatever it looks like, even "-x" or
  // "--help".
  bool TakesFile;          // the next argument is its file
  // -h and -V have no slash form; "/?" is matched on its own in FindOption.
  bool HasSlashForm;       // "/show" where slash options are allowed
};

// Order matters: "/?" returns &Options[0], so help must stay first, and NameOf returns the first
// entry with a matching request.
constexpr OptionForm Options[] = {
    {"-h", "--help", Request::Help, false, false},
    {"-V", "--version", Request::Version, false, false},
    {"", "--show", Request::Show, false, true},
    {"", "--export", Request::Export, true, true},
    {"", "--import", Request::Import, true, true},
    {"", "--restore", Request::Restore, false, true},
    {"", "--dry-run", Request::Run, false, true},
};

// Folds ASCII A-Z only; every other byte, including the bytes of GBK or UTF-8 text, must match
// exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The option an argument names, or none. "/show" is "--show" with one slash
// for the two dashes.
const OptionForm* FindOption(std::string_view argument, bool slashOptions) {
  // "/?" is how every Windows console program is asked for help.
  if (slashOptions && argument == "/?") return &Options[0];
  // The slash form compares the text after the slash with the long name minus its two dashes:
  // "/EXPORT" gives "EXPORT" against "export", which matches. A lone "/" is never compared and
  // stays an operand, a root directory.
  for (const OptionForm& option : Options) {
    if (argument == option.Long || (!option.Short.empty() && argument == option.Short)) return &option;
    if (slashOptions && option.HasSlashForm && argument.size() > 1 && argument[0] == '/' &&
        SameIgnoringCase(argument.substr(1), option.Long.substr(2))) {
      return &option;
    }
  }
  return nullptr;
}

// Called only with a request that an option has set (Show, Export, Import, Restore or Version), so
// every call finds its entry and the empty result is not reached.
std::string NameOf(Request what) {
  for (const OptionForm& option : Options) {
    if (option.What == what) return std::string(option.Long);
  }
  return {};
}

// Builds a fresh CommandLine, so nothing gathered before the misuse, such as an operand or a file,
// travels with it.
CommandLine Misuse(std::string problem) {
  CommandLine line;
  line.What = Request::Misuse;
  line.Problem = std::string(ProgramName) + ": " + problem;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, bool slashOptions) {
  CommandLine line;
  // Once "--" is seen, every later argument is an operand, even "--help" or a second "--".
  bool optionsEnded = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    // "--" is not in the table, so FindOption returns null for it and the next test catches it.
    const OptionForm* option = optionsEnded ? nullptr : FindOption(argument, slashOptions);
    if (option == nullptr && !optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" is one character long, so it is not taken as an option; it becomes the game
    // operand.
    if (option == nullptr && !optionsEnded && argument.size() > 1 && argument[0] == '-') {
      return Misuse("unknown option '" + argument + "'");
    }
    if (option == nullptr) {
      if (argument.empty()) return Misuse("an empty game directory names nothing");
      // A second operand is refused even when it repeats the first.
      if (line.GameArgument) return Misuse("only one game directory or game file can be given");
      line.GameArgument = argument;
      continue;
    }
    // Help wins over everything else on the line, as the user asked for it.
    if (option->What == Request::Help) {
      CommandLine help;
      help.What = Request::Help;
      return help;
    }
    // --dry-run may come before or after its action, and repeating it is harmless; whether it fits
    // is checked after the loop.
    if (option->What == Request::Run) {
      line.DryRun = true;
      continue;
    }
    // Run means no action has been chosen yet. "--show --show" passes, but "--show --export f"
    // fails with "--show and --export cannot be given together".
    if (line.What != Request::Run && line.What != option->What) {
      return Misuse(NameOf(line.What) + " and " + std::string(option->Long) + " cannot be given together");
    }
    if (option->TakesFile) {
      // A second --import or --export is refused even when it names the same file.
      if (line.What == option->What) return Misuse(std::string(option->Long) + " takes one file only");
      // "-" passes here and means a standard stream; only a missing or empty next argument is
      // refused.
      if (index + 1 == arguments.size() || arguments[index + 1].empty()) {
        return Misuse(std::string(option->Long) + " needs a FILE (\"-\" for standard output or input)");
      }
      // The ++index consumes the file, so the loop does not read it again as an option or operand.
      line.SettingsFile = arguments[++index];
    }
    line.What = option->What;
  }
  // Checked after the loop because options come in any order; "--dry-run" alone, or with --show,
  // is a misuse.
  if (line.DryRun && line.What != Request::Import && line.What != Request::Restore) {
    return Misuse("--dry-run goes with --import or --restore");
  }
  return line;
}

// Acts only when no action was chosen and the operand is a file. If the read fails or the file is
// not recognised as its own settings file, the line is left untouched and the file is then treated
// as the game file.
void RecogniseDroppedSettingsFile(CommandLine& line) {
  if (line.What != Request::Run || !line.GameArgument || KindOf(*line.GameArgument) != PathKind::File) return;
  std::string bytes;
  if (ReadSettingsBytes(*line.GameArgument, MaxSettingsFileBytes, bytes) != ReadOutcome::Read ||
      !IsOwnSettingsFile(bytes)) {
    return;
  }
  // Resetting GameArgument means the import goes to the game found by the usual search; Confirm
  // makes the player approve the write.
  line.What = Request::Import;
  line.SettingsFile = *line.GameArgument;
  line.GameArgument.reset();
  line.Confirm = true;
}

// The option names shown here must stay in step with the Options table, since the parser accepts
// only what the table holds.
std::string UsageText() {
  return
      "Usage: tervas-adjustor [GAME-DIR | PATH-TO-Main.exe]\n"
      "       tervas-adjustor --show [GAME]\n"
      "       tervas-adjustor --export FILE [GAME]\n"
      "       tervas-adjustor --import FILE [GAME] [--dry-run]\n"
      "       tervas-adjustor --restore [GAME] [--dry-run]\n"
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
      "  /?              the same as --help (Windows only)\n"
      "  --              end of options: a path beginning with '-' may follow\n"
      "\n"
      "Settings without the menus (no full screen; on Windows also /show, /export,\n"
      "/import, /restore, /dry-run):\n"
      "  --show          print every setting as the menus show it, and whether the\n"
      "                  correction is in force; writes nothing, runs beside an\n"
      "                  open adjustor\n"
      "                    tervas-adjustor --show ~/games/tervaskolmirand\n"
      "  --export FILE   write the settings and the correction to FILE (UTF-8,\n"
      "                  \"name = value\" lines, # comments); FILE \"-\" is standard\n"
      "                  output; never the game file, its backup, or a file this\n"
      "                  program did not write\n"
      "                    tervas-adjustor --export rules.txt\n"
      "  --import FILE   set what FILE names (any of its lines, in any order) and\n"
      "                  save, as the menu's save does; every line is checked\n"
      "                  first, and a wrong line or clashing receivers write\n"
      "                  nothing; prints each change as \"name: old -> new\"\n"
      "                    tervas-adjustor --import rules.txt --dry-run\n"
      "  --restore       put back, from Main.exe.bak, every byte the adjustor can\n"
      "                  change (settings and correction): undoes every change\n"
      "                    tervas-adjustor --restore\n"
      "  --dry-run       with --import or --restore: print the changes only; fails\n"
      "                  where the real run would (read-only, locked)\n"
      "\n"
      "Keys: the digits pick menu entries, S saves, D restores the defaults, H shows\n"
      "hints, 0, Backspace or Esc go back or leave. Questions take Y, N or Esc;\n"
      "numbers are typed and ended with Enter.\n"
      "\n"
      "Files:\n"
      "  Main.exe        changed only by a save (S, Y), the correction (9, Y),\n"
      "                  --import or --restore, keeping its size and timestamps\n"
      "  Main.exe.bak    a copy of Main.exe made beside it before its first change\n"
      "  tervas-adjustor.ini\n"
      "                  optional, beside the program: first line = game directory\n"
      "  Tervaskolmirand Adjustor.lock\n"
      "                  the lock that lets one copy run per user (POSIX), in\n"
      "                  $XDG_RUNTIME_DIR, else in ~/.cache/tervas-adjustor/\n"
      "\n"
      "Exit status:\n"
      "  0  exit confirmed, another copy already running, help or version shown,\n"
      "     settings shown, exported, imported or restored (or nothing to change)\n"
      "  1  an error ended the run (reported on standard error), ended input included\n"
      "  2  no game file, not the known release, game file unreadable, a wrong\n"
      "     command line, a settings file with a wrong line, clashing receivers, no\n"
      "     usable backup, or a failed write\n";
}

// Always ends with a newline, e.g. "tervas-adjustor X\n" for version text "X".
std::string VersionLine(const std::string& versionText) { return std::string(ProgramName) + " " + versionText + "\n"; }

}  // namespace Adjustor
