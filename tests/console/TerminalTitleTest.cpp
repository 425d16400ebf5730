// Where the program names the window: only where the terminal gives the old
// name back, told by the environment the terminal sets for its programs.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "TerminalTitle.h"

namespace wConsole::detail {
namespace {

// Checks TitleComesBack against a table of terminal environments, one test per TitleCase. Each
// case gives a Name, the variables the terminal would set, and whether the title should be shown.
// The test wraps the case's map in an EnvironmentLookup, so TitleComesBack sees only those
// variables, and compares its answer with Shown.
struct TitleCase {
  const char* Name;
  std::map<std::string, std::string> Environment;
  bool Shown;
};

// gtest calls this to print a parameter, so a failure names the case instead of dumping its bytes.
void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.Name; }

class TitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleTest, NamesTheWindowOnlyWhereTheNameComesBack) {
  const auto& environment = GetParam().Environment;
  // The view points into the map owned by the test parameter, which lives for the whole test; an
  // absent name gives a default-constructed, empty view.
  const EnvironmentLookup lookup = [&](const char* name) -> std::string_view {
    const auto found = environment.find(name);
    return found == environment.end() ? std::string_view() : std::string_view(found->second);
  };
  EXPECT_EQ(TitleComesBack(lookup), GetParam().Shown);
}

// The name generator uses each Name, so every Name must be unique and a valid identifier. For
// example, TmuxVariableOverSsh sets TMUX with TERM xterm-256color yet expects false.
INSTANTIATE_TEST_SUITE_P(
    Terminals, TitleTest,
    testing::Values(
        TitleCase{"Xterm", {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}}, true},
        TitleCase{"Xterm256", {{"TERM", "xterm-256color"}, {"XTERM_VERSION", "XTerm(379)"}}, true},
        TitleCase{"Tmux", {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}}, true},
        TitleCase{"TmuxInsideXterm",
                  {{"TERM", "screen"}, {"TMUX", "/tmp/tmux-0/default,1,0"}, {"XTERM_VERSION", "XTerm(379)"}}, true},
        TitleCase{"GnuScreen", {{"TERM", "screen.xterm-256color"}, {"STY", "12.pts-0.host"}}, false},
        TitleCase{"GnuScreenInsideXterm",
                  {{"TERM", "screen"}, {"STY", "12.pts-0.host"}, {"XTERM_VERSION", "XTerm(379)"}}, false},
        TitleCase{"VteStartedFromXterm",
                  {{"TERM", "xterm-256color"}, {"XTERM_VERSION", "XTerm(379)"}, {"VTE_VERSION", "7006"}}, false},
        TitleCase{"RxvtStartedFromXterm", {{"TERM", "rxvt-unicode-256color"}, {"XTERM_VERSION", "XTerm(379)"}}, false},
        TitleCase{"UnknownXtermLike", {{"TERM", "xterm-256color"}}, false},
        TitleCase{"St", {{"TERM", "st-256color"}}, false},
        TitleCase{"LinuxConsole", {{"TERM", "linux"}}, false},
        TitleCase{"TmuxVariableOverSsh", {{"TERM", "xterm-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}}, false}),
    [](const testing::TestParamInfo<TitleCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace wConsole::detail
