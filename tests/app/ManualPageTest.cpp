// The manual page states where the lock lies and the order of the search for
// Main.exe once, for the help and the README to point to: both are compared
// with the program's own constants, so the page cannot drift from the code.
// Every option of the command table is in the page's synopsis and options,
// and in the README's list, so that a new option cannot reach the help alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandTable.h"
#include "locate/GameLocator.h"
#include "platform/Process.h"
#include "Program.h"

namespace {

// The page's text without its requests (".TP", ".I " ...) and escapes, one
// line each as written.
std::string ManualText() {
  std::ifstream in(std::string(ADJUSTOR_PACKAGING_DIR) + "/tervas-adjustor.1");
  std::string text, line;
  while (std::getline(in, line)) {
    if (line.starts_with(".")) {
      const std::size_t blank = line.find(' ');
      line = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
    text += line + "\n";
  }
  return text;
}

// The parts, each found after the one before it, close behind the first
// place where start stands (within the few lines of one entry).
void ExpectInOrder(const std::string& text, const std::string& start, const std::vector<std::string>& parts) {
  const std::size_t begin = text.find(start);
  ASSERT_NE(begin, std::string::npos) << start;
  std::size_t at = begin;
  for (const std::string& part : parts) {
    const std::size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << "'" << part << "' after '" << text.substr(at, 80) << "'";
    EXPECT_LT(found - begin, 1200u) << "'" << part << "' lies far from '" << start << "'";
    at = found + part.size();
  }
}

TEST(ManualPage, TheLockLiesWhereTheProgramPutsIt) {
  const std::string lockName = std::string(Adjustor::ConsoleTitle) + ".lock";
  ExpectInOrder(ManualText(), "$XDG_RUNTIME_DIR/" + lockName,
                {"$XDG_RUNTIME_DIR", std::string(Adjustor::RuntimeDirectoryBase) + "UID",
                 std::string("~/") + Adjustor::CacheLockDirectory, "0700"});
}

TEST(ManualPage, TheSearchOrderIsTheProgramsOwn) {
  std::vector<std::string> phrases;
  for (const Adjustor::SearchPlace place : Adjustor::SearchOrder) {
    switch (place) {
      case Adjustor::SearchPlace::BesideTheProgram:
        phrases.push_back("beside the program;");
        break;
      case Adjustor::SearchPlace::DirectoryAbove:
        phrases.push_back("in the directory above it");
        break;
      case Adjustor::SearchPlace::ProgramsIni:
        phrases.push_back("file beside the program");
        break;
      case Adjustor::SearchPlace::UsersIni:
        phrases.push_back("of the user's own");
        break;
      case Adjustor::SearchPlace::WorkingDirectory:
        phrases.push_back("in the current directory");
        break;
    }
  }
  ExpectInOrder(ManualText(), "is looked for in this order:", phrases);
}

// A line of the page as it reads: a font request's words (".B", ".I"
// joined by blanks; ".BR", ".RI" and the like alternate fonts, so joined
// without), quotes, font escapes and "\-" taken away.
std::string Rendered(const std::string& line) {
  std::string text;
  if (!line.starts_with(".")) {
    text = line;
  } else {
    const std::size_t blank = line.find(' ');
    const std::string request = line.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
    const bool alternating = request.size() == 2 && request != "TP" && request != "SH" && request != "SS";
    std::vector<std::string> words(1);
    bool quoted = false;
    for (std::size_t at = blank == std::string::npos ? line.size() : blank + 1; at < line.size(); ++at) {
      if (line[at] == '"') {
        quoted = !quoted;
      } else if (line[at] == ' ' && !quoted) {
        if (!words.back().empty()) words.emplace_back();
      } else {
        words.back() += line[at];
      }
    }
    for (const std::string& word : words) text += (text.empty() || alternating ? "" : " ") + word;
  }
  for (const char* escape : {"\\fB", "\\fI", "\\fR"}) {
    for (std::size_t at; (at = text.find(escape)) != std::string::npos;) text.erase(at, 3);
  }
  for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
  return text;
}

// The page's lines from ".SH name" to the next section.
std::vector<std::string> Section(const std::string& name) {
  std::ifstream in(std::string(ADJUSTOR_PACKAGING_DIR) + "/tervas-adjustor.1");
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".SH ")) {
      inside = line == ".SH " + name;
    } else if (inside) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The forms of the synopsis, one each, as they read:
// "tervas-adjustor --import FILE [GAME] [--dry-run]".
std::vector<std::string> ManualSynopsis() {
  std::vector<std::string> forms(1);
  for (const std::string& line : Section("SYNOPSIS")) {
    if (line == ".br") {
      forms.emplace_back();
    } else {
      forms.back() += (forms.back().empty() ? "" : " ") + Rendered(line);
    }
  }
  return forms;
}

// The tags of the options' entries (the line after each ".TP"): "-h, --help".
std::vector<std::string> ManualOptionTags() {
  const std::vector<std::string> lines = Section("OPTIONS");
  std::vector<std::string> tags;
  for (std::size_t index = 0; index + 1 < lines.size(); ++index) {
    if (lines[index] == ".TP") tags.push_back(Rendered(lines[index + 1]));
  }
  return tags;
}

// The README's list of the command's forms: the block that begins with the
// plain one.
std::vector<std::string> ReadmeSynopsis() {
  std::ifstream in(ADJUSTOR_README);
  std::vector<std::string> forms;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "tervas-adjustor [GAME-DIR | PATH-TO-Main.exe]") inside = true;
    if (inside && line.starts_with("```")) break;
    if (inside) forms.push_back(line);
  }
  return forms;
}

// An option as its entry is tagged: "-h, --help", "--export FILE".
std::string TagOf(const Adjustor::CommandEntry& entry) {
  std::string tag = entry.Short.empty() ? "" : std::string(entry.Short) + ", ";
  tag += entry.Long;
  if (!entry.Operand.empty()) tag += " " + std::string(entry.Operand);
  return tag;
}

// An action's form in a synopsis: "tervas-adjustor --import FILE [GAME]
// [--dry-run]".
std::string SynopsisOf(const Adjustor::CommandEntry& entry) {
  std::string form = "tervas-adjustor ";
  form += entry.Short.empty() ? std::string(entry.Long) : std::string(entry.Short) + " | " + std::string(entry.Long);
  for (const std::string_view part : {entry.Operand, entry.Synopsis}) {
    if (!part.empty()) form += " " + std::string(part);
  }
  return form;
}

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A flag is shown in the form of each action it goes with.
void ExpectFlagShown(const Adjustor::CommandEntry& flag, const std::vector<std::string>& forms, const char* where) {
  for (const std::string_view companion : flag.GoesWith) {
    if (companion.empty()) continue;
    const Adjustor::CommandEntry* action = Adjustor::CommandNamed(companion);
    ASSERT_NE(action, nullptr) << companion;
    const std::string form = SynopsisOf(*action);
    EXPECT_TRUE(Holds(forms, form) && form.find("[" + std::string(flag.Long) + "]") != std::string::npos)
        << flag.Long << " goes with " << companion << ", but " << where << " has no '" << form << "'";
  }
}

TEST(ManualPage, HasEveryOptionOfTheCommandTable) {
  const std::vector<std::string> synopsis = ManualSynopsis();
  const std::vector<std::string> tags = ManualOptionTags();
  ASSERT_TRUE(Holds(synopsis, "tervas-adjustor [GAME-DIR | PATH-TO-Main.exe]"));
  for (const Adjustor::CommandEntry& entry : Adjustor::CommandEntries()) {
    EXPECT_TRUE(Holds(tags, TagOf(entry)))
        << entry.Long << ": the manual page's OPTIONS have no entry '" << TagOf(entry) << "'";
    if (entry.Flag == nullptr) {
      EXPECT_TRUE(Holds(synopsis, SynopsisOf(entry)))
          << entry.Long << ": the manual page's SYNOPSIS has no '" << SynopsisOf(entry) << "'";
    } else {
      ExpectFlagShown(entry, synopsis, "the manual page's SYNOPSIS");
    }
  }
}

TEST(Readme, ListsEveryOptionOfTheCommandTable) {
  const std::vector<std::string> forms = ReadmeSynopsis();
  ASSERT_FALSE(forms.empty()) << "README.md has no block of the command's forms";
  for (const Adjustor::CommandEntry& entry : Adjustor::CommandEntries()) {
    if (entry.Flag == nullptr) {
      EXPECT_TRUE(Holds(forms, SynopsisOf(entry)))
          << entry.Long << ": README.md's list of the command's forms has no '" << SynopsisOf(entry) << "'";
    } else {
      ExpectFlagShown(entry, forms, "README.md's list of the command's forms");
    }
  }
}

}  // namespace
