// The program's entry. The command line is read first: help, version and a
// wrong command line answer on the standard streams and never touch the
// terminal (in a Windows console opened just for the program they wait for a
// key, as an error report does). A failed write to the screen or read of the keyboard is an error
// like any other that nothing catches: the terminal is given back first, then
// the error is reported on stderr in the player's language (a line of the
// message table, never an exception's type) and the run ends with exit code 1.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Program.h"
#include "Startup.h"
#include "cli/CommandLine.h"
#include "cli/CommandTable.h"
#include "cli/Messages.h"
#include "platform/PlainText.h"
#include "platform/Process.h"
#include "wConsole.h"

namespace {

// A line of the message table on standard error, after the program's name.
// An error's own text is put in as it is: the program's own errors carry a
// line of the table, the system's a short English one.
void Report(const std::string& gbk) { Adjustor::PrintError(std::string(Adjustor::ProgramName) + ": " + gbk + "\n"); }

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
    Report(Adjustor::Say(Adjustor::Message::RunEnded, {error.what()}));
    Adjustor::KeepErrorReportVisible();
    return Adjustor::ExitFailure;
  }
  Adjustor::CommandLine line = Adjustor::ParseCommandLine(arguments, Adjustor::SlashOptions);
  Adjustor::RecogniseDroppedSettingsFile(line);
  try {
    return Adjustor::RunCommandLine(line, RunScreens);
  } catch (const std::ios_base::failure&) {
    wConsole::EndSession();
    Report(Adjustor::Say(Adjustor::Message::ScreenLost));
    Adjustor::KeepErrorReportVisible();
  } catch (const std::exception& error) {
    wConsole::EndSession();
    Report(Adjustor::Say(Adjustor::Message::RunEnded, {error.what()}));
    Adjustor::KeepErrorReportVisible();
  } catch (...) {
    wConsole::EndSession();
    Report(Adjustor::Say(Adjustor::Message::UnknownError));
    Adjustor::KeepErrorReportVisible();
  }
  return Adjustor::ExitUncaught;
}
