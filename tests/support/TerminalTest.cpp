// The test terminal itself, driven by the shell: what a program writes must
// show up as a user would see it.
#include "Terminal.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

using namespace TestTerminal;

namespace {

// The scripts end in read, so each program waits on the terminal until the test sends a carriage
// return.
Options Shell(const std::string& script) {
  Options o;
  o.Argv = {"/bin/sh", "-c", script};
  return o;
}

}  // namespace

TEST(TestTerminal, ShowsTextColoursTitleAndCursor) {
  // SGR 93 is bright yellow (palette 11), reported as attribute 14; SGR 90 dark grey 8.
  Session s(Shell("printf '\\033]0;Probe title\\007\\033[3;5Habc\\033[93mYEL\\033[90mg\\033[0m'; read x"));
  // CSI 3;5 H is one-based, so abc starts at row 2, column 4; YEL fills columns 7 to 9, g column
  // 10, and the cursor stops at 11.
  ASSERT_TRUE(s.WaitForText(2, "abcYELg"));
  EXPECT_EQ(s.ColumnOf(2, "abc"), 4);
  EXPECT_EQ(s.Foreground(4, 2), DefaultColour);
  EXPECT_EQ(s.Foreground(7, 2), 14);
  EXPECT_EQ(s.Foreground(10, 2), 8);
  EXPECT_TRUE(s.WaitForCursor(11, 2));
  EXPECT_EQ(s.Title(), "Probe title");
  EXPECT_FALSE(s.AlternateScreen());
  s.Send("\r");
  auto status = s.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST(TestTerminal, WideCharactersTakeTwoCells) {
  Session s(Shell("printf '\\344\\270\\255\\346\\226\\207x'; read x"));
  ASSERT_TRUE(s.WaitForText(0, Utf8(u8"中文x")));
  // Each wide character takes two cells, so the second starts at column 2 and x at 4.
  EXPECT_EQ(s.ColumnOf(0, Utf8(u8"文")), 2);
  EXPECT_EQ(s.ColumnOf(0, "x"), 4);
  EXPECT_EQ(Utf8FromGbk("\xD6\xD0"), Utf8(u8"中"));
}

TEST(TestTerminal, AlternateScreenAndCursorVisibility) {
  // Mode 1049 enters the alternate screen and mode 25 hides the cursor, and both stay so until the
  // first read returns.
  Session s(Shell("printf '\\033[?1049h\\033[?25lalt'; read x; printf '\\033[?25h\\033[?1049l'; read y"));
  ASSERT_TRUE(s.WaitForText(0, "alt"));
  EXPECT_TRUE(s.AlternateScreen());
  EXPECT_FALSE(s.CursorVisible());
  s.Send("\r");
  ASSERT_TRUE(s.WaitUntil([&] { return !s.AlternateScreen(); }, "the main screen"));
  EXPECT_TRUE(s.CursorVisible());
  s.Send("\r");
  EXPECT_TRUE(s.WaitExit().has_value());
}

TEST(TestTerminal, SignalsHangUpAndTermios) {
  {
    // sleep keeps the shell alive with echo off so the termios can be read before SIGTERM.
    Session s(Shell("stty -echo; printf ready; sleep 30"));
    ASSERT_TRUE(s.WaitForText(0, "ready"));
    EXPECT_EQ(s.TermiosNow().c_lflag & ECHO, 0u);
    s.Signal(SIGTERM);
    auto status = s.WaitExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(s.TermiosNow().c_lflag & ECHO, 0u);  // still readable after the end
  }
  {
    Session s(Shell("printf ready; read x; echo after"));
    ASSERT_TRUE(s.WaitForText(0, "ready"));
    // Closing the master while read waits ends the shell by SIGHUP, so echo after never runs.
    s.HangUp();
    auto status = s.WaitExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP);
  }
}

TEST(TestTerminal, RedirectedStreamsAndSize) {
  // stty reads /dev/tty, the terminal, so it reports 30 by 100 although standard input is
  // /dev/null, where cat meets end of file at once.
  Options o = Shell("stty size </dev/tty; cat; echo \"rc=$?\"");
  o.StandardInput = "/dev/null";
  o.Rows = 30;
  o.Columns = 100;
  Session s(o);
  auto status = s.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_TRUE(s.WaitForText(0, "30 100"));
  // rc=0 lands on row 1 because cat copies nothing.
  EXPECT_TRUE(s.WaitForText(1, "rc=0"));
  EXPECT_GE(s.OutputChunks(), 1u);
  EXPECT_LT(s.CpuTime(), std::chrono::seconds(5));
}
