// Sets and reads back the modes of the terminal it runs in, for the tests
// that run the program inside a real terminal emulator and compare its modes
// before and after the run.
//
//   mode_probe set|reset MODE...   CSI ? MODE h (set) or l (reset)
//   mode_probe title TEXT          names the window (OSC 2)
//   mode_probe report FILE         asks the terminal for MODES (DECRQM) and
//                                  its title (CSI 21 t), ended by its device
//                                  attributes (which every terminal answers,
//                                  so no reply is waited for by the clock),
//                                  and writes "MODE=VALUE" lines and
//                                  "title=TEXT" into FILE
//   mode_probe run PROGRAM         runs PROGRAM, and once it reads keys
//                                  (canonical mode off) types "0y" into the
//                                  terminal (TIOCSTI), its exit; where the
//                                  system refuses that, ends it with SIGTERM
//
// A DECRQM value is 1 (set), 2 (reset) or 0 (not known to the terminal).
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char* Modes[] = {"7", "25", "1036", "2004"};
// Generous: a loaded machine may take seconds for the answer.
constexpr auto Patience = 60s;

void Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The replies up to and including the device attributes' (CSI ? ... c).
std::string ReadReplies() {
  std::string replies;
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    replies.append(buffer, static_cast<std::size_t>(n));
    const std::size_t attributes = replies.find("\x1b[?");
    for (std::size_t at = attributes; at != std::string::npos; at = replies.find("\x1b[?", at + 1)) {
      const std::size_t end = replies.find_first_not_of("0123456789;", at + 3);
      if (end != std::string::npos && replies[end] == 'c') return replies;
    }
  }
  return replies;
}

int Report(const char* file) {
  termios before{};
  tcgetattr(STDIN_FILENO, &before);
  termios raw = before;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  std::string queries;
  for (const char* mode : Modes) queries += std::string("\x1b[?") + mode + "$p";
  Write(queries + "\x1b[21t\x1b[c");
  const std::string replies = ReadReplies();
  tcsetattr(STDIN_FILENO, TCSANOW, &before);
  std::ofstream out(file);
  for (const char* mode : Modes) {
    const std::string head = std::string("\x1b[?") + mode + ";";
    const std::size_t at = replies.find(head);
    out << mode << "=" << (at == std::string::npos ? std::string("none") : replies.substr(at + head.size(), 1)) << "\n";
  }
  const std::size_t title = replies.find("\x1b]l");
  const std::size_t end = title == std::string::npos ? title : replies.find('\x1b', title + 1);
  out << "title=" << (end == std::string::npos ? std::string("none") : replies.substr(title + 3, end - title - 3)) << "\n";
  return 0;
}

int Run(char** argv) {
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    execv(argv[0], argv);
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  // The exit is typed again each second while the program runs: keys typed
  // the moment it leaves canonical mode may come before it reads keys (a
  // loaded machine), and this probe is about the modes afterwards, not about
  // typing. A second 0 at the exit question changes nothing there.
  auto typeAgainAt = std::chrono::steady_clock::time_point{};
  bool typing = true;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    termios now{};
    const auto time = std::chrono::steady_clock::now();
    if (typing && time >= typeAgainAt && tcgetattr(STDIN_FILENO, &now) == 0 && (now.c_lflag & ICANON) == 0) {
      typeAgainAt = time + 1s;
      for (const char key : {'0', 'y'}) {
        if (ioctl(STDIN_FILENO, TIOCSTI, &key) != 0) {
          kill(child, SIGTERM);
          typing = false;
          break;
        }
      }
    }
    if (time > deadline) kill(child, SIGKILL);
    std::this_thread::sleep_for(20ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "set") == 0 || std::strcmp(argv[1], "reset") == 0)) {
    const char final = argv[1][0] == 's' ? 'h' : 'l';
    for (int i = 2; i < argc; ++i) Write(std::string("\x1b[?") + argv[i] + final);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "title") == 0) {
    Write(std::string("\x1b]2;") + argv[2] + "\x07");
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "report") == 0) return Report(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "run") == 0) return Run(argv + 2);
  std::fprintf(stderr, "usage: mode_probe set|reset MODE... | title TEXT | report FILE | run PROGRAM\n");
  return 2;
}
