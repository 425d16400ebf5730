// The usage text, made from the command table and the message table: the
// forms, the options each with its one example, and a pointer to where the
// files, the lock, the search order and the exit codes are told (the manual
// page on POSIX, README.txt on Windows), so that they are stated once. POSIX
// writes it in the player's language, Windows in Chinese, then English.
#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "cli/CommandTable.h"
#include "cli/Messages.h"

namespace Adjustor {

namespace {

// The column where an option's help begins.
constexpr std::size_t HelpColumn = 19;

// How a platform writes the command: its name, its options, a game folder.
struct Dialect {
  bool Windows;
  std::string_view Command;
  std::string_view ExampleGame;
};

constexpr Dialect Posix{false, "tervas-adjustor", "~/games/tervaskolmirand"};
constexpr Dialect Windows{true, "tervas-adjustor.exe", "C:\\游戏\\Tervaskolmirand"};

// Text written with the POSIX forms ("--show", "-h") in the dialect's: on
// Windows a slash for the dashes.
std::string InDialect(std::string_view text, const Dialect& dialect) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool optionStart = text[i] == '-' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '(' || text[i - 1] == '[') &&
                             i + 1 < text.size() && text[i + 1] != ' ';
    if (!dialect.Windows || !optionStart) {
      out += text[i];
      continue;
    }
    out += '/';
    if (text[i + 1] == '-') ++i;
  }
  std::size_t at;
  while ((at = out.find("@GAME@")) != std::string::npos) out.replace(at, 6, dialect.ExampleGame);
  return out;
}

std::string FormOf(const CommandEntry& entry, const Dialect& dialect) {
  std::string form = entry.Short.empty() ? std::string(entry.Long) : std::string(entry.Short) + ", " + std::string(entry.Long);
  if (!entry.Operand.empty()) {
    form += ' ';
    form += entry.Operand;
  }
  return InDialect(form, dialect);
}

// Lines of text, each indented to the help column; the first after first.
std::string Indented(std::string_view text, std::string first) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string lead = out.empty() ? first : std::string();
    if (lead.size() >= HelpColumn) {
      out += lead + "\n";
      lead.clear();
    }
    lead.resize(HelpColumn, ' ');
    out += lead + std::string(text.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return out;
}

std::string Synopsis(const Dialect& dialect, std::string_view first) {
  const std::string indent(first.size(), ' ');
  std::string out = std::string(first) + std::string(dialect.Command) + " [GAME-DIR | PATH-TO-Main.exe]\n";
  for (const CommandEntry& entry : CommandEntries()) {
    if (entry.Flag != nullptr) continue;
    std::string form = entry.Short.empty() ? std::string(entry.Long) : std::string(entry.Short) + " | " + std::string(entry.Long);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on
    // " " + std::string in a 32-bit release build.
    for (const std::string_view part : {entry.Operand, entry.Synopsis}) {
      if (part.empty()) continue;
      form += ' ';
      form += part;
    }
    // "/?" asks every Windows console program for its help.
    // Appended piece by piece, as above.
    if (dialect.Windows && !entry.SlashAlias.empty()) {
      std::string aliased(entry.SlashAlias);
      aliased += " | ";
      aliased += InDialect(form, dialect);
      form = aliased;
    }
    out += indent + std::string(dialect.Command) + " " + InDialect(form, dialect) + "\n";
  }
  return out;
}

// Every option with its help: on Windows in Chinese, then in English; on
// POSIX in the player's language.
std::string Options(const Dialect& dialect, Language language) {
  std::string out;
  for (const CommandEntry& entry : CommandEntries()) {
    const std::string form = "  " + FormOf(entry, dialect) + " ";
    if (dialect.Windows) {
      out += Indented(InDialect(entry.HelpChinese, dialect), form);
      out += Indented(InDialect(entry.Help, dialect), "");
    } else {
      out += Indented(language == Language::Chinese ? entry.HelpChinese : entry.Help, form);
    }
    out += Indented("  " + std::string(dialect.Command) + " " + InDialect(entry.Example, dialect), "");
  }
  return out;
}

// A heading word with its colon, as each language writes it; a text that
// follows on its line comes after a blank in English, at once in Chinese.
std::string Heading(Language language, Message word, bool textFollows = false) {
  if (language == Language::Chinese) return SayIn(language, word) + "：";
  return SayIn(language, word) + (textFollows ? ": " : ":");
}

// The POSIX text in the player's language (the locale's).
std::string PosixUsage() {
  const Language language = PlayersLanguage();
  return Synopsis(Posix, Heading(language, Message::UsageHeading, true)) + "\n" + SayIn(language, Message::UsageAboutPosix) +
         "\n" + Heading(language, Message::UsageOptionsHeading) + "\n" + Options(Posix, language) +
         Indented(SayIn(language, Message::UsageEndOfOptions), "  -- ") + "\n" + SayIn(language, Message::UsageKeys) +
         "\n" + SayIn(language, Message::UsageSeeManual);
}

// Both languages, Chinese first: a Windows help is read by whoever runs the
// zip's program, whatever the system's language.
std::string BothLanguages(Message message) {
  return SayIn(Language::Chinese, message) + SayIn(Language::English, message);
}

std::string WindowsUsage() {
  const std::string usage = SayIn(Language::Chinese, Message::UsageHeading) + " " +
                            Heading(Language::English, Message::UsageHeading, true);
  const std::string options = SayIn(Language::Chinese, Message::UsageOptionsHeading) + " " +
                              Heading(Language::English, Message::UsageOptionsHeading);
  return Synopsis(Windows, usage) + "\n" + BothLanguages(Message::UsageAboutWindows) + "\n" + options + "\n" +
         Options(Windows, Language::Chinese) + "\n" + BothLanguages(Message::UsageKeys) + "\n" +
         BothLanguages(Message::UsageSeeReadme);
}

}  // namespace

std::string UsageText(bool forWindows) { return forWindows ? WindowsUsage() : PosixUsage(); }

}  // namespace Adjustor
