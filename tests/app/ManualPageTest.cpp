// The manual page states where the lock lies and the order of the search for
// Main.exe once, for the help and the README to point to: both are compared
// with the program's own constants, so the page cannot drift from the code.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
