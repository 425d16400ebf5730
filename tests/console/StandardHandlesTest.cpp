// A raw read from a terminal on standard input never blocks: the program
// reads only what the terminal holds, so a read after the shell took the
// typed keys comes back at once instead of waiting for the next key in front
// of a screen it has not shown again.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "StandardHandles.h"

namespace wConsole::detail {
namespace {

// How long a read may take before it counts as blocked: generous, since a
// read that returns at once takes microseconds.
constexpr int PatienceMilliseconds = 30000;

// A pseudo-terminal (raw, so a single byte is readable) as this process's
// standard input for the test's length; the old standard input afterwards.
class TerminalAsInput : public testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    termios raw{};
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
    savedInput_ = dup(STDIN_FILENO);
    ASSERT_EQ(dup2(slave, STDIN_FILENO), STDIN_FILENO);
    close(slave);
    StartTerminal();
    ASSERT_TRUE(InputIsTerminal());
  }
  void TearDown() override {
    if (savedInput_ >= 0) {
      dup2(savedInput_, STDIN_FILENO);
      close(savedInput_);
    }
    if (master_ >= 0) close(master_);
    StartTerminal();
  }

  // ReadInput's result and errno. A read that blocks is freed after a
  // generous while by a byte typed for it, and then fails the test.
  std::pair<long, int> Read(char* buffer, std::size_t size) {
    int done[2];
    if (pipe(done) != 0) return {-2, errno};
    const int master = master_;
    std::thread watchdog([done, master] {
      pollfd finished{done[0], POLLIN, 0};
      if (poll(&finished, 1, PatienceMilliseconds) == 0 && master >= 0) {
        ssize_t ignored = write(master, "!", 1);
        (void)ignored;
      }
    });
    errno = 0;
    const long n = ReadInput(buffer, size);
    const int error = errno;
    ssize_t ignored = write(done[1], "", 1);
    (void)ignored;
    watchdog.join();
    close(done[0]);
    close(done[1]);
    return {n, error};
  }

  int master_ = -1;
  int savedInput_ = -1;
};

TEST_F(TerminalAsInput, AReadWithNothingQueuedReturnsAtOnce) {
  char buffer[16];
  const auto [n, error] = Read(buffer, sizeof buffer);
  EXPECT_EQ(n, -1) << "the read waited for a key";
  EXPECT_EQ(error, EAGAIN);
}

TEST_F(TerminalAsInput, AReadTakesWhatIsQueued) {
  ASSERT_EQ(write(master_, "ab", 2), 2);
  // The bytes cross the pseudo-terminal before the read looks.
  for (int attempt = 0; attempt < 3000; ++attempt) {
    int queued = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &queued) == 0 && queued == 2) break;
    poll(nullptr, 0, 10);
  }
  char buffer[16];
  const auto [n, error] = Read(buffer, sizeof buffer);
  ASSERT_EQ(n, 2) << "errno " << error;
  EXPECT_EQ(std::string(buffer, 2), "ab");
}

// A terminal that hung up holds nothing, yet reads at once: the end, not a
// wait.
TEST_F(TerminalAsInput, AReadAfterAHangUpEndsAtOnce) {
  close(master_);
  master_ = -1;
  char buffer[16];
  const auto [n, error] = Read(buffer, sizeof buffer);
  EXPECT_TRUE(n == 0 || (n == -1 && error == EIO)) << n << ", errno " << error;
}

}  // namespace
}  // namespace wConsole::detail
