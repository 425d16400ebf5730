// Benchmarks of the adjustor's start-up, each run in a directory of its own
// with a copy of the built program beside a synthetic Main.exe and a fresh
// runtime directory (for the single-instance lock), on an 80 x 25
// pseudo-terminal. A main menu is complete when row 21 shows its closing
// separator and the cursor stands on the choice point (column 33, row 20).
//
//   StartToMenu: the median time from starting the program to its first
//     complete main menu over Runs runs, beside the same for minimal_frame,
//     a program that only shows a frame of that size and waits for a key.
//     Counters: adjustor_ms, minimal_ms and ratio (the figure that counts;
//     the two programs take turns so that both see the same machine load).
//     The reported time is the adjustor's median.
//   MainExeBytes: the bytes one run (start, main menu, exit) reads from
//     Main.exe, counted by the preloaded main_exe_reads library. Goal: the
//     8 marker bytes, the correction's 3 toggle bytes (what a correction by
//     another program would change) and the 23 patch-point bytes, 34 in all,
//     never mapped
//     or read through a stdio stream. Counters: bytes, opens, goal_met.
//     Not in a sanitizer build (a sanitized program must load its runtime
//     before any preloaded library).
//
// Every run ends the program as a user would ("0", then "y"; any key for
// minimal_frame); a run that does not get there is killed and reported.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTerminal.h"
#include "GameFileMaker.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int Runs = 21;

bool MenuComplete(TestTerminal::Session& s) {
  return s.RowText(21) == std::string(22, ' ') + std::string(36, '=') && s.Cursor() == std::make_pair(33, 20);
}

bool ExitQuestionShown(TestTerminal::Session& s) { return s.RowText(22).find("(Y=") != std::string::npos; }

// A game directory with the program and Main.exe; removed at the end.
struct GameFolder {
  TestSupport::TempDir Dir;
  std::string Root = Dir.Path(), Program;
  int RunsStarted = 0;

  GameFolder() {
    std::error_code error;
    fs::create_directory(Root + "/game", error);
    const std::string program = Root + "/game/tervas-adjustor";
    if (!error && fs::copy_file(ADJUSTOR_EXECUTABLE, program, error) &&
        GameFileMaker::WriteGameFile(Root + "/game/Main.exe")) {
      Program = program;  // empty: the folder could not be made
    }
  }
  // The options of one run: its own runtime directory.
  TestTerminal::Options RunOptions() {
    const std::string runtime = Root + "/run" + std::to_string(++RunsStarted);
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    TestTerminal::Options options;
    options.Argv = {Program};
    options.WorkingDirectory = Root + "/game";
    options.Environment = {{"XDG_RUNTIME_DIR", runtime}};
    return options;
  }
};

// Runs a program and answers with the milliseconds from its start to its
// first complete main menu, after which keys[i] go once ready[i] holds;
// negative when the run failed.
double MillisecondsToMenu(const TestTerminal::Options& options, std::vector<std::string> keys,
                          std::vector<Ready> ready) {
  const auto start = Clock::now();
  Clock::time_point menu{};
  ready.insert(ready.begin(), [&](TestTerminal::Session& s) {
    if (!MenuComplete(s)) return false;
    menu = Clock::now();
    return true;
  });
  if (!RunOnTerminal(options, keys, ready)) return -1;
  return std::chrono::duration<double, std::milli>(menu - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void StartToMenu(benchmark::State& state) {
  GameFolder folder;
  if (folder.Program.empty()) return state.SkipWithError("cannot make the game directory");
  TestTerminal::Options minimal;
  minimal.Argv = {MINIMAL_FRAME};
  std::vector<double> adjustor, floor;
  for (auto _ : state) {
    for (int run = 0; run < Runs; ++run) {
      adjustor.push_back(MillisecondsToMenu(folder.RunOptions(), {"0", "y"}, {ExitQuestionShown}));
      floor.push_back(MillisecondsToMenu(minimal, {" "}, {}));
      if (adjustor.back() < 0 || floor.back() < 0) return state.SkipWithError("a run did not reach its menu or end");
    }
    state.SetIterationTime(Median(adjustor) / 1000);
  }
  state.counters["adjustor_ms"] = Median(adjustor);
  state.counters["minimal_ms"] = Median(floor);
  state.counters["ratio"] = Median(adjustor) / Median(floor);
}
BENCHMARK(StartToMenu)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

#ifdef MAIN_EXE_READS
void MainExeBytes(benchmark::State& state) {
  GameFolder folder;
  if (folder.Program.empty()) return state.SkipWithError("cannot make the game directory");
  const std::string countsFile = folder.Root + "/reads";
  std::map<std::string, double> counts;
  for (auto _ : state) {
    TestTerminal::Options options = folder.RunOptions();
    options.Environment.push_back({"LD_PRELOAD", MAIN_EXE_READS});
    options.Environment.push_back({"MAIN_EXE_READS_FILE", countsFile});
    if (MillisecondsToMenu(options, {"0", "y"}, {ExitQuestionShown}) < 0) {
      return state.SkipWithError("the run did not reach its menu or end");
    }
    counts = ReadCounters(countsFile);
  }
  if (counts.empty()) return state.SkipWithError("the preloaded library left no counts");
  const bool met = counts["bytes"] == 34 && counts["opens"] > 0 && counts["mapped"] == 0 && counts["streams"] == 0;
  state.counters["bytes"] = counts["bytes"];
  state.counters["opens"] = counts["opens"];
  state.counters["goal_met"] = met;
  state.SetLabel(met ? "goal met: 34 bytes" : "goal missed: " + std::to_string(static_cast<long long>(counts["bytes"])) +
                                                  " bytes, " + std::to_string(static_cast<int>(counts["mapped"])) +
                                                  " mappings, " + std::to_string(static_cast<int>(counts["streams"])) +
                                                  " streams (goal: 34 bytes, none mapped or streamed)");
}
BENCHMARK(MainExeBytes)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace
