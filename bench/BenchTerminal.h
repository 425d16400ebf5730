// Helpers shared by the benchmarks that run whole programs on a pseudo-terminal
// (console_bench.cpp, startup_bench.cpp).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Terminal.h"

using Ready = std::function<bool(TestTerminal::Session&)>;

// Runs a program on an 80 x 25 pseudo-terminal; keys[i] is sent once
// ready[i]() holds. Returns false if the program did not get there or did not
// end with exit code 0 (the session kills it then).
bool RunOnTerminal(const TestTerminal::Options& options, const std::vector<std::string>& keys,
                   const std::vector<Ready>& ready);

// The "name=value" lines of a counts file; missing file: no entries.
std::map<std::string, double> ReadCounters(const std::string& path);
