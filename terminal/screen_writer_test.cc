/*
 * Checks when gathered text reaches a pipe or pseudo-terminal: at flush, at a full buffer, at line
 * ends and refreshes on a terminal, when held text is placed, and at exit or an ending signal.
 * Also checks code page 437 to UTF-8 output and the reverse mapping for keys.
 */
#include "terminal/screen_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "terminal/code_page_437.h"
#include "tests/pipe_and_pty.h"

namespace korvale {
namespace {

// Sets LC_ALL for the test's lifetime.
class Locale {
 public:
  // Must exist before the writer is made, because place() decides UTF-8 output only once.
  explicit Locale(const char* name) { ::setenv("LC_ALL", name, 1); }
  ~Locale() { ::unsetenv("LC_ALL"); }
};

// A terminal that shows the bytes as written, as the door's screen is set.
void postProcessingOff(const Pty& pty) {
  // Without OPOST, pty.shown() returns exactly the bytes written, with no CR added before LF.
  termios t = pty.settings();
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(pty.slave, TCSANOW, &t);
}

// What is in the pipe now, without waiting for more.
std::string available(Pipe& pipe) {
  // Uses a zero poll timeout, so it returns what has already arrived and never blocks on an empty
  // pipe.
  std::string out;
  pollfd p{pipe.read, POLLIN, 0};
  char buffer[8192];
  while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
    const ssize_t n = ::read(pipe.read, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, n);
  }
  return out;
}

// On a pipe, refresh and line ends hand nothing over, and the colour sequence is dropped.
TEST(ScreenWriterTest, PipeGetsTheTextGatheredAtAFlushOrWhenTheBufferIsFull) {
  Pipe pipe;
  ScreenWriter screen(pipe.write);
  screen.write("Area # 1  : ");
  screen.writeForTerminal("\x1b[0;36;40m");
  screen.write("Echo\r\n");
  screen.refresh();
  EXPECT_EQ(available(pipe), "") << "nobody watches a pipe: the text waits";
  screen.flush();
  EXPECT_EQ(available(pipe), "Area # 1  : Echo\r\n");

  // Filling exactly kCapacity leaves end_ == kCapacity; only the next append hands over the full
  // buffer, and 'y' then starts a fresh buffer.
  const std::string full(ScreenWriter::kCapacity, 'x');
  screen.write(full);
  EXPECT_EQ(available(pipe), "") << "exactly full still waits";
  screen.write("y");
  EXPECT_EQ(available(pipe), full);
  screen.flush();
  EXPECT_EQ(available(pipe), "y");
}

// On a terminal, a write containing LF hands over everything gathered, including "next" that
// follows the line end.
TEST(ScreenWriterTest, TerminalShowsEachLineAsItEndsAndAtARefresh) {
  Pty pty;
  postProcessingOff(pty);
  ScreenWriter screen(pty.slave);
  screen.write("Area # 1  : ");
  screen.writeForTerminal("\x1b[0;36;40m");
  EXPECT_EQ(pty.shown(), "");
  screen.refresh();
  EXPECT_EQ(pty.shown(), "Area # 1  : \x1b[0;36;40m");
  screen.write("Echo\r\nnext");
  EXPECT_EQ(pty.shown(), "Echo\r\nnext");
}

// Held pieces replay at place(): the pipe drops the clear sequence and the terminal receives it
// first.
TEST(ScreenWriterTest, HeldTextGoesWhereThePlaceIsNamed) {
  Pipe pipe;
  {
    ScreenWriter screen;
    screen.writeForTerminal("\x1b[H\x1b[2J");
    screen.write("Opening\r\n");
    screen.place(pipe.write);
    screen.write("Reading\r\n");
  }
  EXPECT_EQ(pipe.drain(), "Opening\r\nReading\r\n");

  Pty pty;
  postProcessingOff(pty);
  {
    ScreenWriter screen;
    screen.writeForTerminal("\x1b[H\x1b[2J");
    screen.write("Opening\r\n");
    EXPECT_EQ(pty.shown(), "");
    screen.place(pty.slave);
  }
  EXPECT_EQ(pty.shown(), "\x1b[H\x1b[2JOpening\r\n");
}

// Conversion happens only when both conditions hold; a C-locale terminal and a UTF-8 pipe both get
// the original bytes.
TEST(ScreenWriterTest, CodePage437BecomesUtf8OnlyOnAUtf8Terminal) {
  const std::string names = "B\x81" "cher J\x94rg M\x81ller \xc4\xc4\xb3\xff!";
  const std::string utf8 = "Bücher Jörg Müller ──│\xc2\xa0!";
  struct Case {
    const char* locale;
    bool terminal;
    std::string shown;
  } cases[] = {
      {"C.UTF-8", true, utf8},
      {"C", true, names},
      {"C.UTF-8", false, names},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.terminal ? " terminal" : " pipe"));
    Locale locale(c.locale);
    Pty pty;
    Pipe pipe;
    {
      ScreenWriter screen(c.terminal ? pty.slave : pipe.write);
      screen.write(names);
    }
    EXPECT_EQ(c.terminal ? pty.shown() : pipe.drain(), c.shown);
  }
}

// Each byte 80h-FFh encodes to at least two UTF-8 bytes, and the reader gives -1 until the last
// one, then the original byte. A character outside the code page and a stray continuation byte
// give -1, and plain ASCII works again afterwards.
TEST(ScreenWriterTest, EveryCharacterTakesItsUtf8AndKeysComeBackAsTheirByte) {
  Utf8KeyReader keys;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    char utf8[kMaxUtf8Bytes];
    const size_t size = cp437ToUtf8(static_cast<uint8_t>(byte), utf8);
    ASSERT_GE(size, 2u);
    int got = -1;
    for (size_t i = 0; i < size; ++i) got = keys.push(static_cast<uint8_t>(utf8[i]));
    EXPECT_EQ(got, byte);
  }
  EXPECT_EQ(keys.push('a'), 'a');
  for (const char c : std::string("\xe2\x82\xac")) EXPECT_EQ(keys.push(c), -1) << "euro sign";
  EXPECT_EQ(keys.push(0xA9), -1) << "a stray continuation byte";
  EXPECT_EQ(keys.push('z'), 'z');
}

// Runs `ending` in a child that has gathered text for a pipe; what reached the pipe and
// the child's wait status.
template <typename Ending>
std::string gatheredAtTheEnd(Ending ending, int* status) {
  // The parent closes its write end, so drain reaches end of file once the child ends.
  Pipe pipe;
  const pid_t pid = ::fork();
  if (pid == 0) {
    auto* screen = new ScreenWriter(pipe.write);  // never destroyed: the end must flush it
    screen->write("Area # 7  : Echo");
    ending();
    ::_exit(99);
  }
  ::close(pipe.write);
  pipe.write = -1;
  ::waitpid(pid, status, 0);
  return pipe.drain();
}

// exit() flushes through the atexit hook and each signal through flushOnSignal; the status must
// still report the same exit code or signal.
TEST(ScreenWriterTest, GatheredTextGoesOutAtExitAndOnSignalsThatEndTheProgram) {
  int status = 0;
  EXPECT_EQ(gatheredAtTheEnd([] { std::exit(3); }, &status), "Area # 7  : Echo");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  for (int signal : {SIGTERM, SIGINT, SIGALRM}) {
    SCOPED_TRACE(signal);
    EXPECT_EQ(gatheredAtTheEnd([signal] { ::raise(signal); }, &status), "Area # 7  : Echo");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
  }
}

}  // namespace
}  // namespace korvale
