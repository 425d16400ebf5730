// The program's entry. The command line is read first: help, version and a
// wrong command line answer on the standard streams and never touch the
// terminal. A failed write to the screen or read of the keyboard is an error
// like any other that nothing catches: the terminal is given back first, then
// the error is reported on stderr and the run ends with exit code 1.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Adjustor.h"
#include "CommandLine.h"
#include "Process.h"
#include "wConsole.h"
#include "xUnit.h"

namespace {

// The readable name of an exception's type, e.g. "std::runtime_error".
std::string KindOf(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? readable.get() : mangled;
}

// Text for a plain standard stream. std::cout belongs to the console (its
// stream buffer draws into the screen), so these go through C stdio, which
// the console leaves alone.
bool Print(std::FILE* stream, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

// Help and version on standard output; a failed write is an error.
int Answer(const std::string& text) {
  if (Print(stdout, text)) return Adjustor::ExitOrderly;
  Print(stderr, "tervas-adjustor: cannot write to standard output\n");
  return Adjustor::ExitUncaught;
}

}  // namespace

// The console module has its handles when main starts (std::cout drawing onto
// its screen included); the full-screen session begins in the start-up, after
// the single-instance test (wConsole::BeginSession), and ends here on every
// way out (wConsole::EndSession), or in the console's exit and signal
// handlers when the process ends another way.
int main(int argc, char** argv) {
  const Adjustor::CommandLine line =
      Adjustor::ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  try {
    switch (line.What) {
      case Adjustor::Request::Help:
        return Answer(Adjustor::UsageText());
      case Adjustor::Request::Version:
        return Answer(Adjustor::VersionLine(xUnit::GetProductVersion(Adjustor::OwnExecutablePath())));
      case Adjustor::Request::Misuse:
        Print(stderr, line.Problem + "\n" + Adjustor::UsageText());
        return Adjustor::ExitFailure;
      case Adjustor::Request::Run:
        break;
    }
    std::cout.exceptions(std::ios::badbit | std::ios::failbit);
    const int code = Adjustor::RunAdjustor(line.GameArgument);
    wConsole::EndSession();
    return code;
  } catch (const std::exception& error) {
    wConsole::EndSession();
    std::cerr << KindOf(error) << ": " << error.what() << std::endl;
    Adjustor::KeepErrorReportVisible();
  } catch (...) {
    wConsole::EndSession();
    std::cerr << "unknown error: the run ended on an error of no known kind" << std::endl;
    Adjustor::KeepErrorReportVisible();
  }
  return Adjustor::ExitUncaught;
}
