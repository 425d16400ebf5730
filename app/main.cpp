// The program's entry. The command line is read first: help, version and a
// wrong command line answer on the standard streams and never touch the
// terminal (in a Windows console opened just for the program they wait for a
// key, as an error report does). A failed write to the screen or read of the keyboard is an error
// like any other that nothing catches: the terminal is given back first, then
// the error is reported on stderr and the run ends with exit code 1.
#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Program.h"
#include "Startup.h"
#include "cli/CommandLine.h"
#include "cli/CommandTable.h"
#include "platform/PlainText.h"
#include "platform/Process.h"
#include "wConsole.h"

namespace {

// The readable name of an exception's type, e.g. "std::runtime_error".
std::string KindOf(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? readable.get() : mangled;
}

// The menus: a failed write to the screen is an error that ends the run.
int RunScreens(const Adjustor::CommandLine& line) {
  std::cout.exceptions(std::ios::badbit | std::ios::failbit);
  const int code = Adjustor::RunAdjustor(line.GameArgument);
  wConsole::EndSession();
  return code;
}

}  // namespace

// The console module has its handles when main starts (std::cout drawing onto
// its screen included); the full-screen session begins in the start-up, after
// the single-instance test (wConsole::BeginSession), and ends here on every
// way out (wConsole::EndSession), or in the console's exit and signal
// handlers when the process ends another way.
int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  try {
    arguments = Adjustor::ProgramArguments(argc, argv);
  } catch (const std::exception& error) {
    Adjustor::ReportError(std::string(Adjustor::ProgramName) + ": " + error.what());
    Adjustor::KeepErrorReportVisible();
    return Adjustor::ExitFailure;
  }
  Adjustor::CommandLine line = Adjustor::ParseCommandLine(arguments, Adjustor::SlashOptions);
  Adjustor::RecogniseDroppedSettingsFile(line);
  try {
    return Adjustor::RunCommandLine(line, RunScreens);
  } catch (const std::exception& error) {
    wConsole::EndSession();
    Adjustor::ReportError(KindOf(error) + ": " + error.what());
    Adjustor::KeepErrorReportVisible();
  } catch (...) {
    wConsole::EndSession();
    Adjustor::ReportError("unknown error: the run ended on an error of no known kind");
    Adjustor::KeepErrorReportVisible();
  }
  return Adjustor::ExitUncaught;
}
