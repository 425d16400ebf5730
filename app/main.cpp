// The program's entry. It reads no arguments. A failed write to the screen or
// read of the keyboard is an error like any other that nothing catches: the
// terminal is given back first, then the error is reported on stderr and the
// run ends with exit code 1.
#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <typeinfo>

#include "Adjustor.h"
#include "Process.h"
#include "wConsole.h"

namespace {

// The readable name of an exception's type, e.g. "std::runtime_error".
std::string KindOf(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? readable.get() : mangled;
}

}  // namespace

// The console module has already taken over std::cout when main starts (its
// module start, in wConsole_posix.cpp / wConsole_win32.cpp); the full-screen
// session begins at wConsole::SetTitle in the start-up and ends at EndSession.
int main() {
  try {
    std::cout.exceptions(std::ios::badbit | std::ios::failbit);
    const int code = Adjustor::RunAdjustor();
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
  return 1;
}
