// The host layer's system calls under a storm of signals whose handler does not restart
// them (as the SIGHUP handler of a stdio line does not): every interrupted call is taken up
// again, so no key, byte or file is lost and no line counts as hung up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "console/fossil.h"
#include "dos/disk_interface.h"
#include "fossil/fossil_driver.h"
#include "terminal/local_console_posix.h"
#include "tests/temp_dir.h"

namespace korvale {
namespace {

// Counts SIGALRM deliveries so a test can check that the storm really reached the calls under
// test; it is atomic because the handler's increments and the test's reads happen in different
// flows of control.
std::atomic<int> gSignals{0};

// The handler only counts. Because it is installed without SA_RESTART, a blocking call it
// interrupts returns EINTR instead of resuming, which is the case the host layer must take up
// again.
void countSignal(int) { ++gSignals; }

// SIGALRM every 200 microseconds, to the thread under test only, with a handler installed
// without SA_RESTART.
class SignalStorm {
 public:
  // Installs the handler before arming the timer, so that no alarm can meet SIGALRM's default
  // action, which ends the process.
  SignalStorm() {
    struct sigaction action {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: this is what makes every interrupted system call fail with EINTR.
    action.sa_flags = 0;
    ::sigaction(SIGALRM, &action, &old_);
    // The first value is the interval and the second the first expiry, so the first alarm comes
    // after 200 microseconds and one follows every 200 microseconds, about 5000 a second. The
    // signal goes to the process, and it reaches a thread that does not block it.
    const itimerval every{{0, 200}, {0, 200}};
    ::setitimer(ITIMER_REAL, &every, nullptr);
  }
  // An all-zero itimerval disarms the timer. The timer stops before the old action comes back, so
  // no new alarms are raised for that action.
  ~SignalStorm() {
    const itimerval stop{};
    ::setitimer(ITIMER_REAL, &stop, nullptr);
    ::sigaction(SIGALRM, &old_, nullptr);
  }

 private:
  // The action that was in place before the storm; the destructor restores it.
  struct sigaction old_ {};
};

// A helper thread that the storm leaves alone, so that the signals meet the calls under test.
template <typename Work>
std::thread quietThread(Work work) {
  // The work is captured by copy, so the thread holds its own copy. SIGALRM is blocked in this
  // thread before any work runs, so the alarms land on the threads that do not block them, chiefly
  // the test's main thread and the calls it makes.
  return std::thread([work] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    work();
  });
}

// Cycles through 'A' to 'Z' by position, for example i = 27 gives 'B', so a lost, doubled or
// reordered byte changes the result.
std::string letters(size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) text.push_back(static_cast<char>('A' + i % 26));
  return text;
}

// Writes `piece` bytes at a time with a 300-microsecond pause, longer than the alarm period, so
// the reader keeps blocking on an empty pipe while alarms arrive. substr clamps the last piece:
// 3000 bytes in pieces of 7 give 428 full pieces and one of 4.
void writeAll(int fd, const std::string& bytes, size_t piece) {
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const std::string part = bytes.substr(at, piece);
    // An ASSERT failing here returns only from this helper; the test still goes on to its own
    // checks.
    ASSERT_EQ(::write(fd, part.data(), part.size()), static_cast<ssize_t>(part.size()));
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

TEST(SignalFault, KeysFromAPipeArriveWholeAndInOrder) {
  int keyboard[2];
  ASSERT_EQ(::pipe(keyboard), 0);
  const std::string keys = letters(3000);
  std::thread typist = quietThread([&] {
    writeAll(keyboard[1], keys, 7);
    ::close(keyboard[1]);
  });
  std::string got;
  {
    SignalStorm storm;
    // A snapshot of the counter, so the check below counts only the signals raised while keys were
    // read.
    const int before = gSignals;
    PosixLocalConsole console(-1, keyboard[0]);
    // Reads until readKey gives a negative value, which is expected only once the typist has
    // closed the write end and the pipe is empty.
    for (int key; (key = console.readKey()) >= 0;) got.push_back(static_cast<char>(key));
    EXPECT_GT(gSignals - before, 0);
  }
  typist.join();
  ::close(keyboard[0]);
  EXPECT_EQ(got, keys);
}

// The reader drains 4096 bytes at a time with pauses, so the pipe fills and the console's writes
// block and are interrupted partway. Any short write must be finished by the console itself.
TEST(SignalFault, TheScreenTakesEveryByte) {
  int screen[2];
  ASSERT_EQ(::pipe(screen), 0);
  const std::string text = letters(1 << 20);
  std::string shown;
  std::thread reader = quietThread([&] {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(screen[0], buffer, sizeof buffer)) > 0) {
      shown.append(buffer, static_cast<size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  {
    SignalStorm storm;
    PosixLocalConsole console(screen[1], -1);
    // 1 << 20 is 1048576 bytes, exactly 16 writes of 65536.
    for (size_t at = 0; at < text.size(); at += 65536) console.write(text.substr(at, 65536));
  }
  ::close(screen[1]);
  reader.join();
  ::close(screen[0]);
  EXPECT_EQ(shown, text);
}

TEST(SignalFault, APipeReadAsAStreamWaitsForItsWriterThroughSignals) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  std::thread writer = quietThread([&] {
    // A 50 ms delay, about 250 alarm periods, during which the open and the first read wait on an
    // empty pipe.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    writeAll(pipeFds[1], "TAG0\r\n", 10);
    ::close(pipeFds[1]);
  });
  std::string text;
  int error = 0;
  {
    SignalStorm storm;
    RealDiskInterface disk;
    // As a shell hands over <(...): the path of the pipe's read end.
    auto file = disk.open("/dev/fd/" + std::to_string(pipeFds[0]), HostOpen::kStream, &error,
                          EntryKind::kUnknown);
    ASSERT_NE(file, nullptr) << "errno " << error;
    char buffer[64];
    int64_t n;
    while ((n = file->read(buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    // The loop has to end on 0, end of file, and not on a negative value that an interrupted read
    // could otherwise leak out.
    EXPECT_EQ(n, 0);
  }
  writer.join();
  ::close(pipeFds[0]);
  EXPECT_EQ(text, "TAG0\r\n");
}

TEST(SignalFault, TheCallersLineLosesNothing) {
  int master = -1, slave = -1;
  char name[128];
  // The master end is the caller's side, and the door reaches the slave by its name. The slave
  // descriptor is held open until the end of the test.
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  const std::string path = name;
  const std::string text = letters(200000);
  const std::string typed = letters(500);
  std::string received;
  std::thread caller = quietThread([&] {
    char buffer[4096];
    // A 20-second poll timeout ends the loop if the door stops writing, rather than hanging the
    // test. The caller then types 500 keys in pieces of 10.
    while (received.size() < text.size()) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) break;
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
    writeAll(master, typed, 10);
  });
  std::string keys;
  {
    SignalStorm storm;
    // Every port number maps to the pty's path, so the driver opens the line itself.
    EmulatedFossilDriver driver([path](int) { return path; });
    ASSERT_EQ(fossilInit(driver, 0), kFossilSignature);
    for (size_t at = 0; at < text.size(); at += 1000) {
      // 200 calls of 1000 bytes each; each call must report every byte taken despite the
      // interruptions.
      EXPECT_EQ(fossilWriteString(driver, 0, text.substr(at, 1000)), 1000u);
    }
    // The value is checked after the writes and again after the reads, so an interrupted call that
    // changed the line's carrier state would show here.
    EXPECT_EQ(fossilCarrier(driver, 0), -1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (keys.size() < typed.size() && std::chrono::steady_clock::now() < deadline) {
      // A zero result means no key yet, so the loop keeps polling until all 500 keys arrive or the
      // 20-second deadline passes.
      const uint8_t key = fossilReadKey(driver, 0);
      if (key != 0) keys.push_back(static_cast<char>(key));
    }
    EXPECT_EQ(fossilCarrier(driver, 0), -1);
    fossilDeinit(driver, 0);
  }
  caller.join();
  ::close(master);
  ::close(slave);
  EXPECT_EQ(received, text);
  EXPECT_EQ(keys, typed);
}

}  // namespace
}  // namespace korvale
