// The standard handles on POSIX: whether standard input and output are
// terminals, and raw waits and reads on standard input. A wait also ends
// when the full-screen session's signal handlers note a resize or a return
// from a stop (WakeInputWait), through a pipe of the process's own.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "FullScreenSession.h"
#include "StandardHandles.h"

namespace wConsole::detail {

namespace {

bool inputIsTerminal = false;
bool outputIsTerminal = false;
int wakeRead = -1;
int wakeWrite = -1;

}  // namespace

void StartTerminal() {
  outputIsTerminal = isatty(STDOUT_FILENO) == 1;
  inputIsTerminal = isatty(STDIN_FILENO) == 1 && SaveInputSettings();
  if (inputIsTerminal || outputIsTerminal) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      wakeRead = fds[0];
      wakeWrite = fds[1];
    }
  }
}

bool InputIsTerminal() { return inputIsTerminal; }
bool OutputIsTerminal() { return outputIsTerminal; }

void WakeInputWait() {
  if (wakeWrite >= 0) {
    ssize_t ignored = write(wakeWrite, "!", 1);
    (void)ignored;
  }
}

WaitResult WaitForInput(int timeoutMs) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead, POLLIN, 0}};
  const int n = poll(fds, wakeRead >= 0 ? 2 : 1, timeoutMs);
  if (n < 0) return errno == EINTR ? WaitResult::Interrupted : WaitResult::Ready;  // read() reports the error
  if (n == 0) return WaitResult::Timeout;
  if (wakeRead >= 0 && fds[1].revents) {
    char drain[64];
    while (read(wakeRead, drain, sizeof drain) > 0) {
    }
    return WaitResult::Interrupted;
  }
  return WaitResult::Ready;
}

void WaitForWake(int timeoutMs) {
  pollfd wake{wakeRead, POLLIN, 0};
  if (poll(&wake, wakeRead >= 0 ? 1 : 0, timeoutMs) > 0) {
    char drain[64];
    while (read(wakeRead, drain, sizeof drain) > 0) {
    }
  }
}

// A terminal is read only for what it holds, so a read never blocks: keys
// the wait saw may have been taken by the shell meanwhile (the run was
// stopped between the wait and the read), and a blocked read would wait for
// the next key in front of a screen it has not repainted. A terminal that
// hung up holds nothing but reads at once (0 or EIO).
long ReadInput(char* buffer, std::size_t size) {
  if (inputIsTerminal) {
    int queued = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &queued) == 0 && queued <= 0) {
      pollfd in{STDIN_FILENO, POLLIN, 0};
      if (poll(&in, 1, 0) < 0 || (in.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) {
        errno = EAGAIN;
        return -1;
      }
    }
  }
  return static_cast<long>(read(STDIN_FILENO, buffer, size));
}

}  // namespace wConsole::detail
