/*
 * Runs a whole program on a pseudo-terminal, sending each key only after its readiness check holds
 * and succeeding only on a clean exit; also reads "name=value" counter files into a map.
 */
#include "BenchTerminal.h"

#include <sys/wait.h>

#include <fstream>
#include <iostream>

bool RunOnTerminal(const TestTerminal::Options& options, const std::vector<std::string>& keys,
                   const std::vector<Ready>& ready) {
  TestTerminal::Session session(options);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // ready[i] is indexed for every key, so ready must have at least as many entries as keys.
    if (const auto ready_ = session.WaitUntil([&] { return ready[i](session); }, "the program to be ready"); !ready_) {
      std::cerr << ready_.message() << "\n";
      return false;
    }
    session.Send(keys[i]);
  }
  const auto status = session.WaitExit();
  return status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

std::map<std::string, double> ReadCounters(const std::string& path) {
  std::map<std::string, double> counters;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    // Lines without '=' are skipped; a repeated name keeps its last value.
    if (eq != std::string::npos) counters[line.substr(0, eq)] = std::stod(line.substr(eq + 1));
  }
  return counters;
}
