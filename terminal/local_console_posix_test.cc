/*
 * Checks the console on pipes and pseudo-terminals: how keys are decoded, which bytes reach the
 * screen, that raw mode and disabled output post-processing last only while the console is taken,
 * and that the settings come back after destruction, exit() and ending signals. Tests that stop
 * the program run in a forked child, so the test runner's own terminal is never touched.
 */
#include "terminal/local_console_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "tests/pipe_and_pty.h"
#include "tests/program_runner.h"

namespace korvale {
namespace {

// Compares only the flags and the VMIN/VTIME slots that takeScreen and takeKeyboard change.
bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

std::vector<int> allKeys(PosixLocalConsole& console) {
  std::vector<int> keys;
  // Reads until readKey gives -1, which happens only once the input has ended.
  for (int key; (key = console.readKey()) >= 0;) keys.push_back(key);
  return keys;
}

// The input traces as follows: CR LF gives a single 13, ESC [ A gives 0 then 72, DEL gives 8, ESC
// x gives 27 then 'x', and the final ESC becomes 27 when end of input finishes the decoder.
TEST(PosixLocalConsoleTest, PipeKeysAreDecodedAndEndWithMinusOne) {
  Pipe keyboard;
  keyboard.put("y\r\n\x1b[A\x7f\x1bx\x1b");
  keyboard.closeWrite();
  PosixLocalConsole console(-1, keyboard.read);
  EXPECT_FALSE(console.keyboardIsTerminal());
  EXPECT_TRUE(console.keyWaiting());
  EXPECT_EQ(allKeys(console), (std::vector<int>{'y', 13, 0, 72, 8, 27, 'x', 27}));
  EXPECT_FALSE(console.keyWaiting());
  EXPECT_EQ(console.readKey(), -1);
}

// A pipe never times out an ESC, because only a terminal keyboard settles sequences, so "\x1b["
// waits until "6~" completes it as 0, 81.
TEST(PosixLocalConsoleTest, EmptyPipeHasNoKeyUntilOneComes) {
  Pipe keyboard;
  PosixLocalConsole console(-1, keyboard.read);
  EXPECT_FALSE(console.keyWaiting());
  keyboard.put("\x1b[");
  EXPECT_FALSE(console.keyWaiting());  // a pipe waits for the rest of the sequence
  keyboard.put("6~");
  EXPECT_TRUE(console.keyWaiting());
  EXPECT_EQ(console.readKey(), 0);
  EXPECT_EQ(console.readKey(), 81);
  EXPECT_FALSE(console.keyWaiting());
  keyboard.closeWrite();
  EXPECT_FALSE(console.keyWaiting());
  EXPECT_EQ(console.readKey(), -1);
}

// A pipe is not a terminal, so clear and setAttribute add nothing while NUL and FFh pass through
// unchanged. The bytes are drained after the scope because the destructor flushes.
TEST(PosixLocalConsoleTest, ScreenThatIsNoTerminalGetsExactBytes) {
  Pipe screen;
  {
    PosixLocalConsole console(screen.write, -1);
    console.clear();
    console.setAttribute(0x1E);
    console.write("A\r\nB\x07\x08\n");
    console.setAttribute(0x07);
    console.write(std::string("\0\xff", 2));
    EXPECT_FALSE(console.keyWaiting());
    EXPECT_EQ(console.readKey(), -1);
  }
  EXPECT_EQ(screen.drain(), std::string("A\r\nB\x07\x08\n\0\xff", 9));
}

// Example 0xC9: bit 7 adds ;5 and bit 3 adds ;1. Foreground 1 swaps to ANSI 4 (34). Background
// (0xC9 >> 4) & 7 = 4 swaps to ANSI 1 (41).
TEST(PosixLocalConsoleTest, AttributesAsSgr) {
  struct Case {
    uint8_t attribute;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m"},     {0x0F, "\x1b[0;1;37;40m"}, {0x87, "\x1b[0;5;37;40m"},
      {0xC9, "\x1b[0;5;1;34;41m"}, {0x02, "\x1b[0;32;40m"},   {0x0E, "\x1b[0;1;33;40m"},
      {0x03, "\x1b[0;36;40m"},     {0x70, "\x1b[0;30;47m"},   {0x1C, "\x1b[0;1;31;44m"},
      {0x65, "\x1b[0;35;43m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    EXPECT_EQ(sgrForAttribute(c.attribute), c.sgr);
  }
}

// With OPOST off, "\n" reaches the screen as a bare LF and is not widened to CR LF.
TEST(PosixLocalConsoleTest, TerminalScreenShowsColoursAndKeepsTheColumnAtLf) {
  Pty pty;
  const termios before = pty.settings();
  ASSERT_NE(before.c_oflag & OPOST, 0u);
  {
    PosixLocalConsole console(pty.slave, -1);
    EXPECT_TRUE(console.screenIsTerminal());
    console.takeScreen();
    EXPECT_EQ(pty.settings().c_oflag & OPOST, 0u);
    console.clear();
    console.setAttribute(0xC9);
    console.write("ab\ncd\r\n");
    EXPECT_EQ(pty.shown(), "\x1b[H\x1b[2J\x1b[0;5;1;34;41mab\ncd\r\n");
  }
  // Destruction puts back the pre-take settings and sends the reset sequence given to
  // changeTerminal.
  EXPECT_EQ(pty.shown(), "\x1b[0m");  // the colours are undone at the end
  EXPECT_TRUE(sameSettings(pty.settings(), before));
}

TEST(PosixLocalConsoleTest, TerminalKeyboardIsRawForTheRun) {
  Pty pty;
  const termios before = pty.settings();
  {
    PosixLocalConsole console(-1, pty.slave);
    console.takeKeyboard(false);
    const termios raw = pty.settings();
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(raw.c_cc[VINTR], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    pty.put("\x03\x1cq\r");
    EXPECT_EQ(console.readKey(), 3);  // Ctrl-C is a key, not a signal
    EXPECT_EQ(console.readKey(), 28);
    EXPECT_EQ(console.readKey(), 'q');
    EXPECT_EQ(console.readKey(), 13);
    EXPECT_EQ(pty.shown(), "");  // no echo
  }
  EXPECT_TRUE(sameSettings(pty.settings(), before));
}

// Without takeScreen, OPOST is still on, so the terminal turns the LF into CR LF.
TEST(PosixLocalConsoleTest, UntakenTerminalsKeepTheirSettings) {
  Pty pty;
  const termios before = pty.settings();
  PosixLocalConsole console(pty.slave, pty.slave);
  console.setAttribute(0x1F);
  console.write("ab\n");
  EXPECT_EQ(pty.shown(), "\x1b[0;1;37;44mab\r\n");  // the terminal's own line ends
  EXPECT_FALSE(console.keyWaiting());
  EXPECT_TRUE(sameSettings(pty.settings(), before));
}

TEST(PosixLocalConsoleTest, CtrlBackslashLeavesWhereAsked) {
  Pty pty;
  PosixLocalConsole console(pty.slave, pty.slave);
  console.takeKeyboard(true);
  pty.put("a\x03\x1c" "b");
  EXPECT_EQ(console.readKey(), 'a');
  EXPECT_EQ(console.readKey(), 3);
  EXPECT_EQ(console.readKey(), kLeaveKey);
  EXPECT_EQ(console.readKey(), kLeaveKey);  // and stays so; what followed is no key
  EXPECT_FALSE(console.keyWaiting());
}

// takeKeyboard returns early for a non-terminal, so leaveOnCtrlBackslash_ stays false and 28
// counts as an ordinary key.
TEST(PosixLocalConsoleTest, CtrlBackslashFromAPipeIsAKey) {
  Pipe keyboard;
  keyboard.put("\x1cz");
  keyboard.closeWrite();
  PosixLocalConsole console(-1, keyboard.read);
  console.takeKeyboard(true);
  EXPECT_EQ(allKeys(console), (std::vector<int>{28, 'z'}));
}

// A lone ESC becomes 27 once kEscapeWaitMs passes without a follower. "[B" sent after that pause
// gives two plain keys, while "\x1b[B" sent in one piece gives 0, 80.
TEST(PosixLocalConsoleTest, TerminalEscAloneIsEscape) {
  Pty pty;
  PosixLocalConsole console(-1, pty.slave);
  console.takeKeyboard(false);
  pty.put("\x1b");
  EXPECT_TRUE(console.keyWaiting());
  EXPECT_EQ(console.readKey(), 27);
  pty.put("\x1b");
  EXPECT_EQ(console.readKey(), 27);
  pty.put("[B");  // after the pause: plain keys
  EXPECT_EQ(console.readKey(), '[');
  EXPECT_EQ(console.readKey(), 'B');
  pty.put("\x1b[B");
  EXPECT_EQ(console.readKey(), 0);
  EXPECT_EQ(console.readKey(), 80);
  EXPECT_FALSE(console.keyWaiting());
}

// Closing the master hangs up the slave, so poll or read fails and the keyboard is marked ended.
TEST(PosixLocalConsoleTest, HungUpTerminalEndsTheKeyboard) {
  Pty pty;
  PosixLocalConsole console(-1, pty.slave);
  ::close(pty.master);
  pty.master = ::open("/dev/null", O_RDONLY);  // for the fixture's close
  EXPECT_EQ(console.readKey(), -1);
  EXPECT_FALSE(console.keyWaiting());
}

// Runs `ending` in a child with a console on the pty's slave as screen and keyboard, and
// returns the child's wait status.
template <typename Ending>
int endChild(Pty& pty, Ending ending) {
  // The console is leaked, so its destructor never runs; only the exit() and signal cleanup can
  // restore the terminal. _exit(99) is reached only if `ending` returns.
  const pid_t pid = ::fork();
  if (pid == 0) {
    auto* console = new PosixLocalConsole(pty.slave, pty.slave);
    console->takeScreen();
    console->takeKeyboard(false);
    console->setAttribute(0x1F);
    ending();
    ::_exit(99);
  }
  int status = 0;
  EXPECT_TRUE(reapWithin(pid, std::chrono::seconds(20), &status)) << "the child did not end";
  return status;
}

// The screen shows the attribute set before exit, then the reset that restoring writes.
TEST(PosixLocalConsoleTest, TerminalIsRestoredAtExit) {
  Pty pty;
  const termios before = pty.settings();
  const int status = endChild(pty, [] { std::exit(4); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_TRUE(sameSettings(pty.settings(), before));
  EXPECT_EQ(pty.shown(), "\x1b[0;1;37;44m\x1b[0m");
}

// Each signal must still end the child as that same signal. SIGQUIT is raised directly, because
// the disabled VQUIT key could not send it.
TEST(PosixLocalConsoleTest, TerminalIsRestoredOnTerminatingSignals) {
  for (int signal : {SIGINT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGQUIT}) {
    SCOPED_TRACE(::strsignal(signal));
    Pty pty;
    const termios before = pty.settings();
    const int status = endChild(pty, [signal] { ::raise(signal); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(sameSettings(pty.settings(), before));
  }
}

}  // namespace
}  // namespace korvale
