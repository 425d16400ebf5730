// The program's entry. The command line is read first: help, version and a
// wrong command line answer on the standard streams and never touch the
// terminal (in a Windows console opened just for the program they wait for a
// key, as an error report does). A failed write to the screen or read of the keyboard is an error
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

#include "Startup.h"
#include "CommandLine.h"
#include "CommandLineActions.h"
#include "PlainText.h"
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

// Help and version on standard output; a failed write is an error. Kept on
// screen like an error report, in a console opened just for the program.
int Answer(const std::string& text) {
  const bool written = Print(stdout, text);
  if (!written) Print(stderr, "tervas-adjustor: cannot write to standard output\n");
  Adjustor::KeepErrorReportVisible();
  return written ? Adjustor::ExitOrderly : Adjustor::ExitUncaught;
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
    Adjustor::ReportError(std::string("tervas-adjustor: ") + error.what());
    Adjustor::KeepErrorReportVisible();
    return Adjustor::ExitFailure;
  }
  Adjustor::CommandLine line = Adjustor::ParseCommandLine(arguments, Adjustor::SlashOptions);
  Adjustor::RecogniseDroppedSettingsFile(line);
  try {
    switch (line.What) {
      case Adjustor::Request::Help:
        return Answer(Adjustor::UsageText());
      case Adjustor::Request::Version:
        return Answer(Adjustor::VersionLine(xUnit::GetProductVersion(Adjustor::OwnExecutablePath())));
      case Adjustor::Request::Misuse:
        Adjustor::ReportError(line.Problem);
        Print(stderr, Adjustor::UsageText());
        Adjustor::KeepErrorReportVisible();
        return Adjustor::ExitFailure;
      case Adjustor::Request::Show:
      case Adjustor::Request::Export:
      case Adjustor::Request::Import:
      case Adjustor::Request::Restore:
        return Adjustor::RunSettingsAction(line);
      case Adjustor::Request::Run:
        break;
    }
    std::cout.exceptions(std::ios::badbit | std::ios::failbit);
    const int code = Adjustor::RunAdjustor(line.GameArgument);
    wConsole::EndSession();
    return code;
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
