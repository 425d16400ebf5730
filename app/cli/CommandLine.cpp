// Reading the command line and writing its usage, both from the command
// table (CommandTable.h): the parser only looks options up there, and the
// usage lists the table's rows.
#include "cli/CommandLine.h"

#include <string_view>

#include "Program.h"
#include "cli/CommandTable.h"
#include "cli/Messages.h"
#include "cli/SettingsFileIo.h"
#include "cli/SettingsText.h"
#include "platform/PlainText.h"

namespace Adjustor {

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The option an argument names, or none. "/show" is "--show" and "/h" is
// "-h" with a slash for the dashes; a row's slash alias ("/?", how every
// Windows console program is asked for help) is taken as it stands.
const CommandEntry* FindOption(std::string_view argument, bool slashOptions) {
  const bool slashed = slashOptions && argument.size() > 1 && argument[0] == '/';
  for (const CommandEntry& entry : CommandEntries()) {
    if (slashOptions && !entry.SlashAlias.empty() && argument == entry.SlashAlias) return &entry;
  }
  for (const CommandEntry& entry : CommandEntries()) {
    if (argument == entry.Long || (!entry.Short.empty() && argument == entry.Short)) return &entry;
    if (slashed && (SameIgnoringCase(argument.substr(1), entry.Long.substr(2)) ||
                    (!entry.Short.empty() && SameIgnoringCase(argument.substr(1), entry.Short.substr(1))))) {
      return &entry;
    }
  }
  return nullptr;
}

// "/x", "/dryrun": a slash, then only what an option's name is made of. A
// Windows path is written with a drive or backslashes, or holds another
// separator or a dot, so such a word is a misspelt option, never a folder.
// So is "/export:rules.txt", the way many Windows programs take a value: a
// colon after a slash and a name is no path a folder can have.
bool LooksLikeSlashOption(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '/') return false;
  for (std::size_t i = 1; i < argument.size(); ++i) {
    const char c = argument[i];
    if ((c == ':' || c == '=') && i > 1) return true;
    const bool nameCharacter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '-' || c == '?';
    if (!nameCharacter) return false;
  }
  return true;
}

// A word of the command line as it was typed (UTF-8 or GBK alike), its
// ASCII control bytes shown as '?': a name from a glob or a script must not
// move the cursor or set the title when it is quoted back.
std::string WithoutControlBytes(std::string word) {
  for (char& c : word) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return word;
}

// An option as the platform's users write it, for the lines that name one:
// "/restore" where options take a slash (Windows), else "--restore".
// Built by appending: the 32-bit release build's compiler misreads a
// literal joined to a temporary string as overlapping copies.
std::string Named(std::string_view longForm, bool slashOptions) {
  if (!slashOptions) return std::string(longForm);
  std::string named = "/";
  named.append(longForm.substr(2));
  return named;
}

// Whether a flag may go with the action (none: the full-screen run).
bool GoesWith(const CommandEntry& flag, const CommandEntry* action) {
  for (const std::string_view companion : flag.GoesWith) {
    if (action != nullptr && !companion.empty() && companion == action->Long) return true;
  }
  return false;
}

// The actions a flag may go with, as a misuse names them: "--import or
// --restore" ("A, B or C" for three).
std::string Companions(const CommandEntry& flag, bool slashOptions) {
  std::size_t count = 0;
  while (count < flag.GoesWith.size() && !flag.GoesWith[count].empty()) ++count;
  if (count == 0) return {};
  std::string named;
  for (std::size_t index = 0; index + 1 < count; ++index) {
    if (index > 0) named += Say(Message::ListSeparator);
    named += Named(flag.GoesWith[index], slashOptions);
  }
  const std::string last = Named(flag.GoesWith[count - 1], slashOptions);
  return count == 1 ? last : Say(Message::WordOr, {named, last});
}

CommandLine Misuse(std::string problem) {
  CommandLine line;
  line.Problem = std::string(ProgramName) + ": " + problem;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, bool slashOptions) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    const CommandEntry* option = optionsEnded ? nullptr : FindOption(argument, slashOptions);
    if (option == nullptr && !optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (option == nullptr && !optionsEnded &&
        ((argument.size() > 1 && argument[0] == '-') || (slashOptions && LooksLikeSlashOption(argument)))) {
      return Misuse(Say(Message::UnknownOption, {NativeToGbk(WithoutControlBytes(argument))}));
    }
    if (option == nullptr) {
      if (argument.empty()) return Misuse(Say(Message::EmptyGameArgument));
      if (line.GameArgument) return Misuse(Say(Message::OneGameOnly));
      line.GameArgument = argument;
      continue;
    }
    // Help wins over everything else on the line, as the user asked for it.
    if (option->Overrides) {
      CommandLine only;
      only.Command = option;
      return only;
    }
    if (option->Flag != nullptr) {
      line.*(option->Flag) = true;
      continue;
    }
    if (line.Command != nullptr && line.Command != option) {
      return Misuse(Say(Message::NotTogether, {Named(line.Command->Long, slashOptions), Named(option->Long, slashOptions)}));
    }
    if (!option->Operand.empty()) {
      if (line.Command == option) return Misuse(Say(Message::TakesOneFile, {Named(option->Long, slashOptions)}));
      // On Windows a slash option in FILE's place ("/export /dry-run") is a
      // FILE left out, not a file to write at the root of the drive.
      if (index + 1 == arguments.size() || arguments[index + 1].empty() ||
          (slashOptions && LooksLikeSlashOption(arguments[index + 1]))) {
        return Misuse(Say(Message::NeedsFile, {Named(option->Long, slashOptions)}));
      }
      line.SettingsFile = arguments[++index];
    }
    line.Command = option;
  }
  for (const CommandEntry& flag : CommandEntries()) {
    if (flag.Flag != nullptr && line.*(flag.Flag) && !GoesWith(flag, line.Command)) {
      return Misuse(Say(Message::DryRunGoesWith, {Named(flag.Long, slashOptions), Companions(flag, slashOptions)}));
    }
  }
  return line;
}

void RecogniseDroppedSettingsFile(CommandLine& line) {
  if (line.Command != nullptr || !line.Problem.empty() || !line.GameArgument || KindOf(*line.GameArgument) != PathKind::File) return;
  std::string bytes;
  if (ReadSettingsBytes(*line.GameArgument, MaxSettingsFileBytes, bytes) != ReadOutcome::Read ||
      !IsOwnSettingsFile(bytes)) {
    return;
  }
  line.Command = CommandNamed("--import");
  line.SettingsFile = *line.GameArgument;
  line.GameArgument.reset();
  line.Confirm = true;
}

std::string VersionLine(const std::string& versionText) { return std::string(ProgramName) + " " + versionText + "\n"; }

}  // namespace Adjustor
