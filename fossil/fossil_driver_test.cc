/*
 * Tests the emulated FOSSIL driver against real host lines. A socket pair or a pseudo-terminal
 * gives the driver its near end, while the test writes and reads the far end through Far. Each
 * driver gets settings that map port numbers to line names, and a port with no entry gets a path
 * that cannot be opened. Requests go through call, which sets AH, AL, DX, CX and the buffer
 * pointer and then runs interrupt14. FrozenClock lets a test show that a request returned without
 * waiting out a limit.
 */
#include "fossil/fossil_driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "text/little_endian.h"

namespace korvale {
namespace {

// The far side of a line: what the caller's end of a socket pair or pty reads and writes.
struct Far {
  int fd = -1;
  // A failed ASSERT inside this helper ends only the helper; the test goes on.
  void put(const std::string& bytes) const {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What arrived, until nothing more comes for a little while.
  std::string received() const {
    std::string out;
    pollfd p{fd, POLLIN, 0};
    // Each poll waits up to 200 ms, so the loop ends once the line has stayed quiet that long, or
    // at the end of the stream or an error.
    while (::poll(&p, 1, 200) > 0 && (p.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  // Setting fd to -1 makes a second close do nothing, so the destructor does not close the
  // descriptor number again after a test has closed it.
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

struct SocketLine {
  int near = -1;
  Far far;
  SocketLine() {
    int fds[2];
    // SOCK_CLOEXEC gives near the FD_CLOEXEC flag, which DeinitClosesOnlyALineItOpened expects to
    // find unchanged after the driver releases the port.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) ADD_FAILURE();
    near = fds[0];
    far.fd = fds[1];
  }
  // The test owns near and closes it here, since the driver is expected to leave an inherited
  // descriptor open.
  ~SocketLine() {
    far.close();
    ::close(near);
  }
};

// Makes the socket's sending side small, so that a caller who reads nothing soon leaves text
// waiting in the driver.
void holdLittle(const SocketLine& line) {
  // With little room on the sending side, output beyond it stays queued in the driver's transmit
  // buffer.
  const int small = 4096;
  ::setsockopt(line.near, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
}

struct PtyLine {
  Far far;  // the master
  int slave = -1;
  std::string path;
  PtyLine() {
    char name[128];
    // The master goes into far.fd, and the slave's path becomes the line name. The test keeps its
    // own slave descriptor, which it uses to read the terminal settings the driver applied.
    if (::openpty(&far.fd, &slave, name, nullptr, nullptr) != 0) ADD_FAILURE();
    path = name;
  }
  ~PtyLine() {
    far.close();
    ::close(slave);
  }
  termios settings() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
};

// A driver whose ports are the given settings.
EmulatedFossilDriver makeDriver(std::map<int, std::string> settings, FossilDriverLimits limits = {},
                                FossilClock now = std::chrono::steady_clock::now) {
  return EmulatedFossilDriver(
      [settings](int port) {
        const auto it = settings.find(port);
        return it != settings.end() ? it->second : std::string("/nonexistent/line");
      },
      limits, std::move(now));
}

// A clock that stands still, so that a request waiting for one of the driver's limits would
// wait for ever. It counts the driver's looks at it, and only after kPatience of them jumps
// a day ahead, so that such a request ends the test instead of hanging it.
class FrozenClock {
 public:
  static constexpr int kPatience = 1000;

  FossilClock clock() {
    return [this] {
      ++looks_;
      // A day later is past every deadline the driver sets from its limits, so a waiting request
      // ends after kPatience looks instead of hanging.
      return looks_ <= kPatience ? start_ : start_ + std::chrono::hours(24);
    };
  }
  // Whether a request waited out a limit.
  bool thawed() const { return looks_ > kPatience; }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int looks_ = 0;
};

Registers call(FossilInterrupt& driver, uint8_t function, uint16_t port, uint8_t al = 0,
               uint16_t cx = 0, uint8_t* buffer = nullptr) {
  Registers r;
  r.setAh(function);
  r.setAl(al);
  r.dx = port;
  r.cx = cx;
  r.buffer = buffer;
  return driver.interrupt14(r);
}

uint16_t writeBlock(FossilInterrupt& driver, uint16_t port, const std::string& text) {
  // The copy gives the driver a writable buffer. CX holds the size cut to 16 bits; every block in
  // these tests fits.
  std::string copy = text;
  return call(driver, 0x19, port, 0, static_cast<uint16_t>(copy.size()),
              reinterpret_cast<uint8_t*>(copy.data()))
      .ax;
}

bool carrier(FossilInterrupt& driver, uint16_t port) {
  // The carrier bit is bit 7 of AL in the status word.
  return (call(driver, 0x03, port).al() & 0x80) != 0;
}

// Waits (bounded) until the port has input, as the bytes a far side sends may take a moment
// through a pseudo-terminal.
void awaitInput(FossilInterrupt& driver, uint16_t port) {
  // Peeks up to 2000 times, 1 ms apart, and stops as soon as the peek gives something other than
  // 0xFFFF.
  for (int i = 0; i < 2000 && call(driver, 0x0C, port).ax == 0xFFFF; ++i) ::usleep(1000);
}

// Sends 'q' without waiting until the line, then the transmit buffer, take no more; the count
// taken.
size_t fillWithoutWaiting(FossilInterrupt& driver, uint16_t port) {
  size_t taken = 0;
  while (call(driver, 0x0B, port, 'q').ax == 1) ++taken;
  return taken;
}

std::string fd(int n) { return "fd:" + std::to_string(n); }

TEST(EmulatedFossilDriverTest, InitAnswersTheSignatureOnlyForALine) {
  SocketLine socket;
  PtyLine pty;
  auto driver = makeDriver({{0, fd(socket.near)},
                            {1, pty.path},
                            {2, "telnet:" + std::to_string(socket.near)},
                            {3, "fd:999"},
                            {4, "fd:"},
                            {5, ""}});
  // Ports 0 to 2 name a socket, a pseudo-terminal and a telnet line. 0x1954 is the signature, and
  // BX is revision 5 shifted into BH with 1Bh in BL.
  for (uint16_t port : {0, 1, 2}) {
    SCOPED_TRACE(port);
    const Registers r = call(driver, 0x04, port);
    EXPECT_EQ(r.ax, 0x1954);
    EXPECT_EQ(r.bx, 0x051B) << "revision 5, functions up to 1Bh";
  }
  // Ports 3 to 5 name no usable line, and port 6 has no entry. 0xFFFF is at or above 0x8000, so it
  // is refused before the settings are asked.
  for (uint16_t port : {3, 4, 5, 6, 0xFFFF}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(call(driver, 0x04, port).ax, 0);
  }
}

TEST(EmulatedFossilDriverTest, PortNeverOpenedAnswersWithoutCarrier) {
  auto driver = makeDriver({});
  // 0x6008 is room (0x2000), empty (0x4000) and the always-set bit (0x0008), without the carrier
  // bit 0x0080.
  EXPECT_EQ(call(driver, 0x03, 0).ax, 0x6008);
  EXPECT_EQ(call(driver, 0x0C, 0).ax, 0xFFFF);
  EXPECT_EQ(writeBlock(driver, 0, "text"), 0);
  uint8_t block[10] = {};
  EXPECT_EQ(call(driver, 0x18, 0, 0, 10, block).ax, 0);
}

TEST(EmulatedFossilDriverTest, BlocksReachTheCallerWhole) {
  SocketLine line;
  auto driver = makeDriver({{0, fd(line.near)}});
  ASSERT_EQ(call(driver, 0x04, 0).ax, 0x1954);
  // The explicit length keeps the embedded NUL in the string.
  const std::string text = std::string("Hello\r\n\xff\x00\x1b[0m", 12);
  EXPECT_EQ(writeBlock(driver, 0, text), text.size());
  EXPECT_EQ(writeBlock(driver, 0, ""), 0);
  // The byte sent by 01h arrives after the block, so the order of the queued bytes holds.
  call(driver, 0x01, 0, '!');
  EXPECT_EQ(line.far.received(), text + "!");
}

TEST(EmulatedFossilDriverTest, InputIsReadWithoutWaiting) {
  SocketLine line;
  auto driver = makeDriver({{0, fd(line.near)}});
  ASSERT_EQ(call(driver, 0x04, 0).ax, 0x1954);
  EXPECT_EQ(call(driver, 0x0C, 0).ax, 0xFFFF) << "nothing waits";
  uint8_t block[99];
  EXPECT_EQ(call(driver, 0x18, 0, 0, 98, block).ax, 0);

  line.far.put("ab");
  awaitInput(driver, 0);
  EXPECT_EQ(call(driver, 0x0C, 0).ax, 'a');
  // Peek (0Ch) leaves the byte in the buffer; only 02h takes it.
  EXPECT_EQ(call(driver, 0x0C, 0).ax, 'a') << "peeking takes nothing";
  EXPECT_NE(call(driver, 0x03, 0).ah() & 0x01, 0) << "data ready";
  EXPECT_EQ(call(driver, 0x02, 0).ax, 'a');
  EXPECT_EQ(call(driver, 0x02, 0).ax, 'b');
  EXPECT_EQ(call(driver, 0x0C, 0).ax, 0xFFFF);

  line.far.put("0123456789");
  awaitInput(driver, 0);
  // 18h copies at most CX bytes, and the rest stays buffered for the next read.
  EXPECT_EQ(call(driver, 0x18, 0, 0, 4, block).ax, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "0123");
  EXPECT_EQ(call(driver, 0x18, 0, 0, 98, block).ax, 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 6), "456789");

  line.far.put("zz");
  awaitInput(driver, 0);
  call(driver, 0x0A, 0);
  EXPECT_EQ(call(driver, 0x0C, 0).ax, 0xFFFF) << "purged";
}

TEST(EmulatedFossilDriverTest, TelnetLineAsksForCharacterModeEscapesAndFilters) {
  SocketLine line;
  auto driver = makeDriver({{0, "telnet:" + std::to_string(line.near)}});
  ASSERT_EQ(call(driver, 0x04, 0).ax, 0x1954);
  // The count is of the caller's three bytes, although the doubled 0xFF puts four on the wire.
  EXPECT_EQ(writeBlock(driver, 0,
                       "a\xff"
                       "b"),
            3)
      << "the count of the caller's bytes";
  // The two WILL sequences are the greeting queued when the port opened, sent ahead of the block.
  EXPECT_EQ(line.far.received(),
            "\xff\xfb\x01\xff\xfb\x03"  // IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD
            "a\xff\xff"
            "b");

  // In these 15 bytes, the WILL (3 bytes) and the subnegotiation from IAC SB to IAC SE (7 bytes)
  // are dropped, CR NUL reads as CR, and IAC IAC reads as one 0xFF, which leaves " \r\xff".
  line.far.put(std::string("\xff\xfb\x01\xff\xfa\x1f\x00\x50\xff\xf0 \r\0\xff\xff", 15));
  awaitInput(driver, 0);
  uint8_t block[99];
  EXPECT_EQ(call(driver, 0x18, 0, 0, 98, block).ax, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 3), " \r\xff");
}

TEST(EmulatedFossilDriverTest, CarrierIsTheOtherSideBeingThere) {
  SocketLine socket;
  PtyLine pty;
  auto driver = makeDriver({{0, fd(socket.near)}, {1, pty.path}});
  ASSERT_EQ(call(driver, 0x04, 0).ax, 0x1954);
  ASSERT_EQ(call(driver, 0x04, 1).ax, 0x1954);
  // 0x6088 is 0x6008 with the carrier bit 0x0080 added.
  EXPECT_EQ(call(driver, 0x03, 0).ax, 0x6088) << "carrier, buffers empty, bit 3 set";
  EXPECT_TRUE(carrier(driver, 1));

  socket.far.close();
  pty.far.close();
  EXPECT_FALSE(carrier(driver, 0));
  EXPECT_FALSE(carrier(driver, 1));
  EXPECT_EQ(writeBlock(driver, 0, "gone"), 0);
  // 02h stops at once because carrier() is false, and answers the time-out word 0x8000.
  EXPECT_EQ(call(driver, 0x02, 1).ax, 0x8000) << "receive with wait gives up at once";
  EXPECT_EQ(call(driver, 0x0C, 1).ax, 0xFFFF);
  // Releasing the ports does not hang: drain stops as soon as carrier is lost.
  call(driver, 0x05, 0);
  call(driver, 0x05, 1);
}

TEST(EmulatedFossilDriverTest, ReceiveWithWaitReturnsAtOnceWhenCarrierIsLost) {
  for (const bool pty : {false, true}) {
    SCOPED_TRACE(pty ? "pseudo-terminal" : "socket");
    SocketLine socket;
    PtyLine terminal;
    FrozenClock frozen;
    // The frozen clock makes 02h's deadline unreachable until thawed, so a return without thawing
    // shows the wait ended on the lost carrier.
    auto driver = makeDriver({{0, pty ? terminal.path : fd(socket.near)}}, {}, frozen.clock());
    ASSERT_EQ(call(driver, 0x04, 0).ax, 0x1954);
    (pty ? terminal.far : socket.far).close();
    EXPECT_EQ(call(driver, 0x02, 0).ax, 0x8000);
    EXPECT_FALSE(frozen.thawed()) << "02h waited for its time-out with the caller gone";
  }
}

TEST(EmulatedFossilDriverTest, PtyIsRawWhileOpenAndTakesItsRate) {
  PtyLine pty;
  const termios before = pty.settings();
  // The slave starts with ECHO set, so the comparisons after 05h show the settings came back.
  ASSERT_NE(before.c_lflag & ECHO, 0u);
  auto driver = makeDriver({{0, pty.path}});
  ASSERT_EQ(call(driver, 0x04, 0).ax, 0x1954);
  termios raw = pty.settings();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));

  // The value given to 00h is set as the terminal's output speed and comes back unchanged as byte
  // 18 of the 1Bh structure.
  call(driver, 0x00, 0, 0xA3);  // 2400 8N1
  EXPECT_EQ(::cfgetospeed(&(raw = pty.settings())), static_cast<speed_t>(B2400));
  uint8_t info[20] = {};
  call(driver, 0x1B, 0, 0, 20, info);
  EXPECT_EQ(info[18], 0xA3);
  call(driver, 0x00, 0, 0x23);  // 38400 8N1
  EXPECT_EQ(::cfgetospeed(&(raw = pty.settings())), static_cast<speed_t>(B38400));

  // The caller's keys arrive untranslated, and the text leaves untranslated.
  pty.far.put("\r\x03\x7f");
  std::string keys;
  // Reads with 18h up to 2000 times, 1 ms apart, until the three bytes have gathered.
  for (int i = 0; i < 2000 && keys.size() < 3; ++i) {
    uint8_t block[99];
    keys.append(reinterpret_cast<char*>(block), call(driver, 0x18, 0, 0, 98, block).ax);
    if (keys.size() < 3) ::usleep(1000);
  }
  EXPECT_EQ(keys, "\r\x03\x7f");
  EXPECT_EQ(writeBlock(driver, 0, "a\nb"), 3);
  // The LF reaches the master alone, not as CR LF, because OPOST is cleared.
  EXPECT_EQ(pty.far.received(), "a\nb");

  call(driver, 0x05, 0);
  const termios after = pty.settings();
  // After 05h the flags match the ones the terminal had before the port was opened.
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST(EmulatedFossilDriverTest, DeinitClosesOnlyALineItOpened) {
  PtyLine pty;
  SocketLine socket;
  auto driver = makeDriver({{0, pty.path}, {1, fd(socket.near)}});
  ASSERT_EQ(call(driver, 0x04, 0).ax, 0x1954);
  ASSERT_EQ(call(driver, 0x04, 1).ax, 0x1954);
  EXPECT_EQ(writeBlock(driver, 0, "bye"), 3);
  call(driver, 0x05, 0);
  call(driver, 0x05, 1);
  // fcntl gives FD_CLOEXEC rather than -1, so the socket descriptor is still open.
  EXPECT_EQ(::fcntl(socket.near, F_GETFD), FD_CLOEXEC) << "the inherited line stays open";
  // The released port has left the table, so status gives the no-port word without carrier.
  EXPECT_FALSE(carrier(driver, 0)) << "a released port is no longer served";
  ::close(pty.slave);
  pty.slave = ::open("/dev/null", O_RDONLY);
  // With the driver's descriptor closed too, the master reads the text, then the end.
  EXPECT_EQ(pty.far.received(), "bye");
  char c;
  EXPECT_LE(::read(pty.far.fd, &c, 1), 0);
}

TEST(EmulatedFossilDriverTest, DriverInformationIsTruthful) {
  SocketLine line;
  auto driver = makeDriver({{0, fd(line.near)}});
  ASSERT_EQ(call(driver, 0x04, 0).ax, 0x1954);
  uint8_t info[20];
  // The 0xEE fill shows whether anything was written past the 19-byte structure.
  std::fill(std::begin(info), std::end(info), 0xEE);
  // AX is the count copied: the smaller of CX (20) and kInfoSize (19).
  EXPECT_EQ(call(driver, 0x1B, 0, 0, 20, info).ax, 19);
  EXPECT_EQ(decodeLE16(&info[0]), 19) << "structure size";
  EXPECT_EQ(info[2], 5) << "FOSSIL revision";
  // Bytes 4 to 7, the far pointer to the identification, are all zero.
  EXPECT_EQ(decodeLE16(&info[4]), 0) << "no DOS address for the identification";
  EXPECT_EQ(decodeLE16(&info[6]), 0);
  EXPECT_EQ(decodeLE16(&info[8]), EmulatedFossilDriver::kInputBufferSize);
  EXPECT_EQ(decodeLE16(&info[10]), EmulatedFossilDriver::kInputBufferSize);
  EXPECT_EQ(decodeLE16(&info[12]), EmulatedFossilDriver::kOutputBufferSize);
  EXPECT_EQ(decodeLE16(&info[14]), EmulatedFossilDriver::kOutputBufferSize);
  EXPECT_EQ(info[16], 80);
  EXPECT_EQ(info[17], 25);
  EXPECT_EQ(info[18], 0x23) << "a socket has no rate: 38400 8N1";
  EXPECT_EQ(info[19], 0xEE) << "nothing past the structure";

  line.far.put("xyz");
  awaitInput(driver, 0);
  // With CX at 12, only the first 12 bytes are copied, and AX says 12.
  EXPECT_EQ(call(driver, 0x1B, 0, 0, 12, info).ax, 12) << "no more than offered";
  call(driver, 0x1B, 0, 0, 20, info);
  // The three bytes that arrived leave kInputBufferSize minus 3 free in the input buffer.
  EXPECT_EQ(decodeLE16(&info[10]), EmulatedFossilDriver::kInputBufferSize - 3);
}

TEST(EmulatedFossilDriverTest, LongBlockWaitsForTheLineAndIsTakenWhole) {
  SocketLine line;
  auto driver = makeDriver({{0, fd(line.near)}});
  ASSERT_EQ(call(driver, 0x04, 0).ax, 0x1954);
  std::string text;
  // 65000 bytes still fit the 16-bit CX of 19h.
  for (int i = 0; i < 65000; ++i) text.push_back(static_cast<char>('A' + i % 26));
  const std::string expected = text + text;
  std::string received;
  // The reader thread keeps the far side drained so the line goes on taking output. It stops once
  // everything has arrived or 200 ms pass with nothing.
  std::thread caller([&] {
    while (received.size() < expected.size()) {
      const std::string part = line.far.received();
      if (part.empty()) break;
      received += part;
    }
  });
  // Several times what the socket and the transmit buffer hold together.
  EXPECT_EQ(writeBlock(driver, 0, text), text.size());
  EXPECT_EQ(writeBlock(driver, 0, text), text.size());
  // 08h returns once the transmit buffer is empty, so every byte has reached the socket before the
  // reader is joined.
  call(driver, 0x08, 0);
  caller.join();
  EXPECT_EQ(received, expected);
}

TEST(EmulatedFossilDriverTest, LineThatTakesNothingCountsAsHungUp) {
  SocketLine line;
  holdLittle(line);
  // The stall limit drops to 300 ms; receive keeps its default.
  auto driver = makeDriver({{0, fd(line.near)}}, {std::chrono::milliseconds(300)});
  ASSERT_EQ(call(driver, 0x04, 0).ax, 0x1954);
  const std::string text(60000, 'x');
  // Once the socket and then the transmit buffer are full, output makes no progress for 300 ms.
  // carrier() then hangs up, and 19h returns the count taken so far.
  const uint16_t taken = writeBlock(driver, 0, text);  // nobody reads: the line stalls
  EXPECT_LT(taken, text.size());
  EXPECT_GT(taken, 0);
  EXPECT_FALSE(carrier(driver, 0));
  EXPECT_EQ(writeBlock(driver, 0, "more"), 0);
  // 05h drains first, but drain stops at once because carrier is already lost.
  call(driver, 0x05, 0);  // and releasing the port does not wait on it
}

TEST(EmulatedFossilDriverTest, PendingOutputIsReportedUntilSent) {
  SocketLine line;
  holdLittle(line);
  auto driver = makeDriver({{0, fd(line.near)}});
  ASSERT_EQ(call(driver, 0x04, 0).ax, 0x1954);
  // When 0Bh refuses a byte, the transmit buffer holds exactly kOutputBufferSize bytes, since each
  // plain byte takes one wire byte.
  fillWithoutWaiting(driver, 0);
  uint8_t info[20];
  call(driver, 0x1B, 0, 0, 20, info);
  EXPECT_EQ(decodeLE16(&info[14]), 0) << "the transmit buffer is full";
  // AH bits 5 (room) and 6 (empty) are both clear.
  EXPECT_EQ(call(driver, 0x03, 0).ah() & 0x60, 0) << "no room, not empty";

  std::string received;
  // Without this reader, 08h could only end at the stall limit by losing carrier.
  std::thread caller([&] { received = line.far.received(); });
  call(driver, 0x08, 0);
  caller.join();
  call(driver, 0x1B, 0, 0, 20, info);
  EXPECT_EQ(decodeLE16(&info[14]), EmulatedFossilDriver::kOutputBufferSize);
  EXPECT_EQ(received, std::string(received.size(), 'q'));
  // More than the buffer arrives, because the socket had already taken bytes of its own.
  EXPECT_GT(received.size(), EmulatedFossilDriver::kOutputBufferSize);
}

TEST(EmulatedFossilDriverTest, PurgeOutputDropsWhatWaitsToBeSent) {
  SocketLine line;
  holdLittle(line);
  auto driver = makeDriver({{0, fd(line.near)}});
  ASSERT_EQ(call(driver, 0x04, 0).ax, 0x1954);
  const size_t queued = fillWithoutWaiting(driver, 0);
  call(driver, 0x09, 0);
  uint8_t info[20];
  call(driver, 0x1B, 0, 0, 20, info);
  EXPECT_EQ(decodeLE16(&info[14]), EmulatedFossilDriver::kOutputBufferSize);
  EXPECT_NE(call(driver, 0x03, 0).ah() & 0x40, 0) << "the transmit buffer is empty";
  // Of everything 0Bh took, the full transmit buffer was purged, so only the socket's share
  // arrives.
  EXPECT_EQ(line.far.received().size(), queued - EmulatedFossilDriver::kOutputBufferSize)
      << "only what the socket had taken arrives";
}

TEST(EmulatedFossilDriverTest, UnknownFunctionsComeBackUnchanged) {
  SocketLine line;
  auto driver = makeDriver({{0, fd(line.near)}});
  ASSERT_EQ(call(driver, 0x04, 0).ax, 0x1954);
  // None of these functions has a case, so the driver returns its copy of the input registers
  // unchanged.
  for (uint8_t function : {0x07, 0x11, 0x1A, 0x1C, 0x7E}) {
    SCOPED_TRACE(function);
    Registers in;
    in.setAh(function);
    in.setAl(0x5A);
    in.bx = 1;
    in.cx = 2;
    const Registers out = driver.interrupt14(in);
    EXPECT_EQ(out.ax, in.ax);
    EXPECT_EQ(out.bx, in.bx);
    EXPECT_EQ(out.cx, in.cx);
  }
  // No unknown request put anything on the line.
  EXPECT_EQ(line.far.received(), "");
}

}  // namespace
}  // namespace korvale
