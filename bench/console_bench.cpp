// Benchmarks of the console's screen output for a menu-sized frame (80 x 25,
// the banner on rows 0..6 and a menu on rows 8..21 with coloured pieces):
// the bytes sent to the terminal and the write(2) calls per frame, for a
// first frame and for an unchanged redraw, and the time to build a frame.
//
//   ScreenFrame/first, ScreenFrame/redraw: the grid and renderer in-process;
//     time = drawing the page into the grid and building the frame.
//   TerminalFrame: the real backend (the console probe) on a
//     pseudo-terminal; counters from the backend's own write counts.
//
// Counters: bytes = bytes of one frame, writes = write(2) calls of one
// frame (goal: 1 when something changed, 0 for an unchanged redraw).
//
// The start-up of the whole program is measured in startup_bench.cpp.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "BenchTerminal.h"
#include "ScreenGrid.h"
#include "ScreenRenderer.h"
#include "TextCodec.h"

namespace {

using wConsole::detail::ScreenGrid;
using wConsole::detail::ScreenRenderer;
using wConsole::detail::TextCodec;

constexpr int Width = 80;
constexpr int Height = 25;

void Line(ScreenGrid& g, const std::string& text) {
  g.Stream(text);
  g.Stream("\n");
}

// The start banner: frame in the default colour, title yellow, version grey.
void DrawBanner(ScreenGrid& g) {
  const std::string stars(79, '*');
  const std::string empty = "**" + std::string(75, ' ') + "**";
  Line(g, stars);
  Line(g, empty);
  g.Stream("**" + std::string(18, ' '));
  g.PutText("Parameter Adjustor for Tervaskolmirand", 14);
  Line(g, std::string(19, ' ') + "**");
  g.Stream("**" + std::string(28, ' '));
  g.PutText("1.02 (Build 111116)", 8);
  Line(g, std::string(28, ' ') + "**");
  Line(g, empty);
  Line(g, "**  (c) rights notice" + std::string(56, ' ') + "**");
  Line(g, stars);
}

// A main-menu page as the application draws it: cursor home, blank from
// row 8, title in red, items with grey values, green commands, yellow
// prompt, cursor back on the choice point.
void DrawMenu(ScreenGrid& g) {
  g.GotoXY(0, 0);
  g.ClearFrom(0, 8);
  g.PutText("                                 \xD6\xF7 \xB9\xA6 \xC4\xDC \xB2\xCB \xB5\xA5", 12);
  g.Stream("\n");
  const std::string separator = "                      ====================================";
  Line(g, separator);
  for (int item = 1; item <= 7; ++item) {
    g.Stream("                         [" + std::to_string(item) + "].\xBE\xFD\xD6\xF7\xBF\xC9\xC8\xCE\xC3\xFC(");
    g.PutText(item % 2 ? "\xB7\xF1" : "20%", 8);
    Line(g, ")");
  }
  Line(g, "                         [8].\xCE\xE4\xBD\xAB\xB1\xD8\xC9\xB1");
  Line(g, "                         [9].\xD0\xDE\xD5\xFD");
  g.PutText("                         [S].\xB1\xA3\xB4\xE6 [D].\xC4\xAC\xC8\xCF [0].\xCD\xCB\xB3\xF6", 10);
  g.Stream("\n");
  g.PutText("                         \xC7\xEB\xD1\xA1\xD4\xF1\xA3\xBA", 14);
  const int x = g.CursorX(), y = g.CursorY();
  g.Stream("\n");
  Line(g, separator);
  g.GotoXY(x, y);
}

void ScreenFrame(benchmark::State& state) {
  const bool redraw = state.range(0) != 0;
  TextCodec codec("UTF-8");
  std::size_t bytes = 0;
  std::size_t writes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ScreenGrid grid(Width, Height);
    ScreenRenderer renderer(codec);
    renderer.AssumeBlank(Width, Height);
    if (redraw) {
      DrawBanner(grid);
      DrawMenu(grid);
      grid.FinishStream();
      renderer.Frame(grid);
    }
    state.ResumeTiming();
    if (!redraw) DrawBanner(grid);
    DrawMenu(grid);
    grid.FinishStream();
    const std::string frame = renderer.Frame(grid);
    benchmark::DoNotOptimize(frame.data());
    bytes = frame.size();
    writes = frame.empty() ? 0 : 1;  // the backend writes a frame with one write(2)
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["writes"] = static_cast<double>(writes);
}
BENCHMARK(ScreenFrame)->Arg(0)->Arg(1)->ArgName("redraw");

void TerminalFrame(benchmark::State& state) {
  const std::string base = "/tmp/console_bench_" + std::to_string(getpid());
  const std::string first = base + "_first", second = base + "_second";
  std::map<std::string, double> a, b;
  for (auto _ : state) {
    unlink(first.c_str());
    unlink(second.c_str());
    TestTerminal::Options options;
    options.Argv = {CONSOLE_PROBE, "title Tervaskolmirand Adjustor", "banner", "menu", "key", "stats " + first, "menu", "key",
                    "stats " + second};
    const bool ok = RunOnTerminal(
        options, {"1", "2"},
        {[](TestTerminal::Session& s) { return s.Cursor() == std::make_pair(33, 20); },
         [&](TestTerminal::Session&) { return access(first.c_str(), R_OK) == 0; }});
    if (!ok) {
      state.SkipWithError("the probe did not run to its end");
      return;
    }
    a = ReadCounters(first);
    b = ReadCounters(second);
  }
  state.counters["first_bytes"] = a["frameBytes"];
  state.counters["first_writes"] = a["frameWrites"];
  state.counters["redraw_bytes"] = b["frameBytes"] - a["frameBytes"];
  state.counters["redraw_writes"] = b["frameWrites"] - a["frameWrites"];
  unlink(first.c_str());
  unlink(second.c_str());
}
BENCHMARK(TerminalFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
