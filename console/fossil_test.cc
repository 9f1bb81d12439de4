#include "console/fossil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/recording_fossil.h"

namespace korvale {
namespace {

constexpr int16_t kNoPort = -1;

// The registers a request must carry: only those its function names, the rest zero.
void expectRequest(const RecordingFossil::Request& r, uint8_t ah, uint8_t al, uint16_t cx,
                   uint16_t dx, const void* buffer) {
  EXPECT_EQ(r.in.ah(), ah);
  EXPECT_EQ(r.in.al(), al);
  EXPECT_EQ(r.in.bx, 0) << "no break-flag signature or anything else in BX";
  EXPECT_EQ(r.in.cx, cx);
  EXPECT_EQ(r.in.dx, dx);
  EXPECT_EQ(r.in.si, 0);
  EXPECT_EQ(r.in.di, 0);
  EXPECT_EQ(static_cast<const void*>(r.in.buffer), buffer);
}

// What standard output received through a temporary file.
class CapturedStream {
 public:
  CapturedStream() : file_(std::tmpfile()) {}
  ~CapturedStream() { std::fclose(file_); }
  std::FILE* file() { return file_; }
  std::string text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string s;
    for (int c; (c = std::fgetc(file_)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
  }

 private:
  std::FILE* file_;
};

TEST(FossilTest, EachFunctionSendsItsRequest) {
  struct Case {
    const char* name;
    std::function<void(RecordingFossil&)> call;
    uint8_t ah, al;
  };
  const Case cases[] = {
      {"deinit", [](RecordingFossil& d) { fossilDeinit(d, 2); }, 0x05, 0},
      {"raise DTR", [](RecordingFossil& d) { fossilSetDtr(d, 2, true); }, 0x06, 1},
      {"drop DTR", [](RecordingFossil& d) { fossilSetDtr(d, 2, false); }, 0x06, 0},
      {"watchdog on", [](RecordingFossil& d) { fossilSetWatchdog(d, 2, true); }, 0x14, 1},
      {"watchdog off", [](RecordingFossil& d) { fossilSetWatchdog(d, 2, false); }, 0x14, 0},
      {"purge output", [](RecordingFossil& d) { fossilPurgeOutput(d, 2); }, 0x09, 0},
      {"purge input", [](RecordingFossil& d) { fossilPurgeInput(d, 2); }, 0x0A, 0},
      {"carrier", [](RecordingFossil& d) { fossilCarrier(d, 2); }, 0x03, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFossil driver;
    c.call(driver);
    ASSERT_EQ(driver.requests.size(), 1u);
    expectRequest(driver.requests[0], c.ah, c.al, 0, 2, nullptr);
  }
}

TEST(FossilTest, InitAcceptsOnlyTheSignature) {
  for (uint16_t answer : {uint16_t{0x1954}, uint16_t{0}, uint16_t{0x1955}, uint16_t{0x5419}}) {
    SCOPED_TRACE(answer);
    RecordingFossil driver;
    driver.initAnswer = answer;
    EXPECT_EQ(fossilInit(driver, 1), answer == 0x1954 ? 0x1954 : 0);
    ASSERT_EQ(driver.requests.size(), 1u);
    expectRequest(driver.requests[0], 0x04, 0, 0, 1, nullptr);
  }
  RecordingFossil driver;  // no special case for port -1
  fossilInit(driver, kNoPort);
  ASSERT_EQ(driver.requests.size(), 1u);
  expectRequest(driver.requests[0], 0x04, 0, 0, 0xFFFF, nullptr);
}

TEST(FossilTest, BaudRatesAndTheirCodes) {
  const struct {
    uint16_t rate;
    uint8_t al;
  } cases[] = {{300, 0x43},   {600, 0x63},  {1200, 0x83},  {2400, 0xA3},
               {4800, 0xC3},  {9600, 0xE3}, {19200, 0x03}, {38400, 0x23},
               {57600, 0x03}, {110, 0x03},  {0, 0x03},     {14400, 0x03}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    RecordingFossil driver;
    fossilSetBaud(driver, 0, c.rate);
    ASSERT_EQ(driver.requests.size(), 1u);
    expectRequest(driver.requests[0], 0x00, c.al, 0, 0, nullptr);
  }
}

TEST(FossilTest, WriteStringIsOneBlockAndGivesTheCountTaken) {
  RecordingFossil driver;
  const std::string text = "Hello\xff\r\n";
  EXPECT_EQ(fossilWriteString(driver, 1, text), text.size());
  ASSERT_EQ(driver.requests.size(), 1u);
  expectRequest(driver.requests[0], 0x19, 0, static_cast<uint16_t>(text.size()), 1, text.data());
  EXPECT_EQ(driver.requests[0].block, text);

  driver.takeAtMost = 3;
  EXPECT_EQ(fossilWriteString(driver, 1, "abcdef"), 3);
  EXPECT_EQ(driver.requests.size(), 2u) << "the rest is not sent again";
  EXPECT_EQ(driver.sent, text + "abc");
}

TEST(FossilTest, ReadKeyMakesOneRequestWhenNothingWaits) {
  RecordingFossil driver;
  EXPECT_EQ(fossilReadKey(driver, 4), 0);
  ASSERT_EQ(driver.requests.size(), 1u);
  expectRequest(driver.requests[0], 0x0C, 0, 0, 4, nullptr);

  driver.input = {'k', 0};
  EXPECT_EQ(fossilReadKey(driver, 4), 'k');
  ASSERT_EQ(driver.requests.size(), 3u);
  expectRequest(driver.requests[2], 0x02, 0, 0, 4, nullptr);
  EXPECT_EQ(fossilReadKey(driver, 4), 0) << "a NUL looks like no key";
  EXPECT_TRUE(driver.input.empty());
}

TEST(FossilTest, ReadBlockEndsWhatArrivedWithNul) {
  RecordingFossil driver;
  uint8_t buffer[99];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  driver.input = {'h', 'e', 'l', 'l', 'o'};
  fossilReadBlock(driver, 0, buffer);
  ASSERT_EQ(driver.requests.size(), 1u);
  expectRequest(driver.requests[0], 0x18, 0, 98, 0, buffer);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), std::string("hello\0", 6));

  std::fill(std::begin(buffer), std::end(buffer), 'x');
  fossilReadBlock(driver, 0, buffer);
  EXPECT_EQ(buffer[0], 0) << "nothing waiting gives the empty string";

  for (int i = 0; i < 150; ++i) driver.input.push_back('a' + i % 26);
  fossilReadBlock(driver, 0, buffer);
  EXPECT_EQ(buffer[97], 'a' + 97 % 26);
  EXPECT_EQ(buffer[98], 0);
  EXPECT_EQ(driver.input.size(), 52u);
}

TEST(FossilTest, ReadBlockNeverEndsPastTheBuffer) {
  // A driver that claims more than it was offered.
  struct Boastful : FossilInterrupt {
    Registers interrupt14(const Registers& in) override {
      Registers out = in;
      out.ax = 500;
      return out;
    }
  } driver;
  uint8_t buffer[99] = {};
  fossilReadBlock(driver, 0, buffer);
  EXPECT_EQ(buffer[98], 0);
}

TEST(FossilTest, CarrierIsAlBit7) {
  RecordingFossil driver;
  driver.carrier = {true, false};
  EXPECT_EQ(fossilCarrier(driver, 0), -1);
  EXPECT_EQ(fossilCarrier(driver, 0), 0);
}

TEST(FossilTest, WaitOutputPollsUntilFewerThan200Wait) {
  struct Case {
    const char* name;
    std::deque<uint16_t> pending;
    std::deque<bool> carrier;
    std::vector<uint8_t> functions;
  };
  const Case cases[] = {
      {"199 pending returns at once", {199}, {}, {0x1B}},
      {"200 pending polls again", {200, 199}, {}, {0x1B, 0x03, 0x1B}},
      {"draining", {4000, 300, 200, 0}, {}, {0x1B, 0x03, 0x1B, 0x03, 0x1B, 0x03, 0x1B}},
      {"carrier lost with text queued", {200, 200}, {true, false}, {0x1B, 0x03, 0x1B, 0x03}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFossil driver;
    driver.pending = c.pending;
    driver.carrier = c.carrier;
    fossilWaitOutput(driver, 3);
    EXPECT_EQ(driver.functions(), c.functions);
    for (const auto& r : driver.requests) {
      if (r.in.ah() != 0x1B) continue;
      EXPECT_EQ(r.in.cx, 20);
      EXPECT_EQ(r.in.dx, 3);
      EXPECT_NE(r.in.buffer, nullptr);
    }
  }
}

TEST(FossilTest, DriverInfoOffersTwentyBytes) {
  RecordingFossil driver;
  uint8_t info[20] = {};
  EXPECT_EQ(fossilDriverInfo(driver, info, 2), 19);
  ASSERT_EQ(driver.requests.size(), 1u);
  expectRequest(driver.requests[0], 0x1B, 0, 20, 2, info);
  EXPECT_EQ(info[0], 19);
  EXPECT_EQ(info[2], 5);

  fossilDriverInfo(driver, info, kNoPort);  // no special case for port -1
  ASSERT_EQ(driver.requests.size(), 2u);
  EXPECT_EQ(driver.requests[1].in.dx, 0xFFFF);
}

TEST(FossilTest, SendCharEchoesLocallyExceptBel) {
  RecordingFossil driver;
  CapturedStream out;
  fossilSendChar(driver, 1, 'A', out.file());
  fossilSendChar(driver, 1, '\a', out.file());
  fossilSendChar(driver, kNoPort, 'z', out.file());
  EXPECT_EQ(out.text(), "Az");
  ASSERT_EQ(driver.requests.size(), 2u);
  expectRequest(driver.requests[0], 0x01, 'A', 0, 1, nullptr);
  expectRequest(driver.requests[1], 0x01, 7, 0, 1, nullptr);  // BEL reaches the caller
}

TEST(FossilTest, PortMinusOneMakesNoRequest) {
  RecordingFossil driver;
  CapturedStream out;
  uint8_t buffer[99];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  fossilDeinit(driver, kNoPort);
  fossilSetBaud(driver, kNoPort, 2400);
  fossilSetDtr(driver, kNoPort, true);
  fossilSetWatchdog(driver, kNoPort, true);
  EXPECT_EQ(fossilWriteString(driver, kNoPort, "text"), 0);
  fossilPurgeOutput(driver, kNoPort);
  fossilPurgeInput(driver, kNoPort);
  EXPECT_EQ(fossilReadKey(driver, kNoPort), 0);
  fossilReadBlock(driver, kNoPort, buffer);
  EXPECT_EQ(fossilCarrier(driver, kNoPort), -1);
  driver.pending = {4000};
  fossilWaitOutput(driver, kNoPort);
  fossilSendChar(driver, kNoPort, 'e', out.file());
  EXPECT_TRUE(driver.requests.empty());
  EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](uint8_t b) { return b == 'x'; }))
      << "the buffer is left as it was";
  EXPECT_EQ(out.text(), "e");
}

}  // namespace
}  // namespace korvale
