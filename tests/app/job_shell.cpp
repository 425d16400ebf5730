// A job-control shell reduced to what the end-to-end tests need: it runs one
// program as a job of its own on the terminal it was given, in the
// foreground or in the background, and reports on the terminal what becomes
// of the job, as an interactive shell does.
//
//   job_shell foreground|background PROGRAM [ARGUMENT...]
//
// SIGUSR1 brings the job to the foreground and continues it (the shell's
// "fg"); SIGUSR2 ends it as "kill %1" does (SIGTERM, then SIGCONT, which a
// stopped job needs to receive it); SIGALRM stops it as "kill -STOP %1" does,
// with the one signal a program cannot catch; SIGURG continues it in the
// background ("bg") and says so: "[job continued in the background]"; SIGPROF
// brings a job that runs in the background to the foreground without a
// signal to it (a shell's "fg" of a running job). Each stop is reported as
// "[job stopped]", after the shell has put its own terminal settings back and
// turned bracketed paste off, as an interactive shell's line editor leaves
// the terminal; the end as "[job ended: code N]" or "[job ended: signal N]",
// after which the shell exits with 0.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

volatile pid_t job = 0;
// Whether the job was last put in the foreground: only then does the shell's
// line editor run after it stops (a job stopped in the background is
// reported without a prompt being read meanwhile).
volatile sig_atomic_t jobInForeground = 0;

void Report(const std::string& text) {
  const std::string line = text + "\r\n";
  ssize_t ignored = write(STDOUT_FILENO, line.data(), line.size());
  (void)ignored;
}

void OnForeground(int) {
  jobInForeground = 1;
  tcsetpgrp(STDIN_FILENO, job);
  killpg(job, SIGCONT);
}

void OnKill(int) {
  killpg(job, SIGTERM);
  killpg(job, SIGCONT);
}

void OnStopJob(int) { killpg(job, SIGSTOP); }

void OnForegroundRunning(int) {
  jobInForeground = 1;
  tcsetpgrp(STDIN_FILENO, job);
}

void OnBackground(int) {
  jobInForeground = 0;
  killpg(job, SIGCONT);
  static const char said[] = "[job continued in the background]\r\n";
  ssize_t ignored = write(STDOUT_FILENO, said, sizeof said - 1);
  (void)ignored;
}

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: job_shell foreground|background PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const bool foreground = std::strcmp(argv[1], "foreground") == 0;
  // A shell hands the terminal around; it must not be stopped for that.
  signal(SIGTTOU, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);
  signal(SIGTSTP, SIG_IGN);
  sigset_t held, old;
  sigemptyset(&held);
  sigaddset(&held, SIGUSR1);
  sigaddset(&held, SIGUSR2);
  sigaddset(&held, SIGALRM);
  sigaddset(&held, SIGURG);
  sigaddset(&held, SIGPROF);
  sigprocmask(SIG_BLOCK, &held, &old);
  // The shell's own settings, put back whenever it takes the terminal.
  termios own{};
  const bool haveOwn = tcgetattr(STDIN_FILENO, &own) == 0;
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    setpgid(0, 0);
    if (foreground) tcsetpgrp(STDIN_FILENO, getpid());
    for (int s : {SIGTTOU, SIGTTIN, SIGTSTP}) signal(s, SIG_DFL);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    execv(argv[2], argv + 2);
    _exit(127);
  }
  setpgid(child, child);
  if (foreground) tcsetpgrp(STDIN_FILENO, child);
  job = child;
  jobInForeground = foreground;
  Install(SIGUSR1, OnForeground);
  Install(SIGUSR2, OnKill);
  Install(SIGALRM, OnStopJob);
  Install(SIGURG, OnBackground);
  Install(SIGPROF, OnForegroundRunning);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    if (WIFSTOPPED(status)) {
      if (haveOwn) tcsetattr(STDIN_FILENO, TCSANOW, &own);
      Report(jobInForeground ? "\x1b[?2004l[job stopped]" : "[job stopped]");
      jobInForeground = 0;
    } else if (WIFSIGNALED(status)) {
      Report("[job ended: signal " + std::to_string(WTERMSIG(status)) + "]");
      return 0;
    } else if (WIFEXITED(status)) {
      Report("[job ended: code " + std::to_string(WEXITSTATUS(status)) + "]");
      return 0;
    }
  }
}
