/*
 * Checks that each FOSSIL wrapper makes exactly the driver requests it should, with the right
 * registers, and turns the driver's answers into its result. A RecordingFossil records each
 * request and answers from fields the test sets: the init answer, input bytes, carrier states and
 * how much of a block it takes.
 */
#include "console/fossil.h"

#include <gtest/gtest.h>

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

TEST(FossilTest, EachFunctionSendsItsRequest) {
  struct Case {
    const char* name;
    std::function<void(RecordingFossil&)> call;
    uint8_t ah, al;
  };
  const Case cases[] = {
      {"deinit", [](RecordingFossil& d) { fossilDeinit(d, 2); }, 0x05, 0},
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
  // Near misses, such as the byte-swapped 5419h, must give 0.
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
  // -1 reaches the driver as DX = FFFFh.
  expectRequest(driver.requests[0], 0x04, 0, 0, 0xFFFF, nullptr);
}

TEST(FossilTest, WriteStringIsOneBlockAndGivesTheCountTaken) {
  RecordingFossil driver;
  // The FFh byte checks that the text goes out unaltered.
  const std::string text = "Hello\xff\r\n";
  EXPECT_EQ(fossilWriteString(driver, 1, text), text.size());
  ASSERT_EQ(driver.requests.size(), 1u);
  expectRequest(driver.requests[0], 0x19, 0, static_cast<uint16_t>(text.size()), 1, text.data());
  EXPECT_EQ(driver.requests[0].block, text);

  // The driver takes 3 of 6; the result is 3, and sent keeps the earlier block, so it ends with
  // abc.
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
  // A waiting key costs two requests: the 0Ch peek and the 02h read.
  ASSERT_EQ(driver.requests.size(), 3u);
  expectRequest(driver.requests[2], 0x02, 0, 0, 4, nullptr);
  EXPECT_EQ(fossilReadKey(driver, 4), 0) << "a NUL looks like no key";
  EXPECT_TRUE(driver.input.empty());
}

TEST(FossilTest, CarrierIsAlBit7) {
  RecordingFossil driver;
  // Carrier present, then absent: -1, then 0.
  driver.carrier = {true, false};
  EXPECT_EQ(fossilCarrier(driver, 0), -1);
  EXPECT_EQ(fossilCarrier(driver, 0), 0);
}

TEST(FossilTest, PortMinusOneMakesNoRequest) {
  RecordingFossil driver;
  driver.input = {'k'};
  fossilDeinit(driver, kNoPort);
  EXPECT_EQ(fossilWriteString(driver, kNoPort, "text"), 0);
  EXPECT_EQ(fossilReadKey(driver, kNoPort), 0);
  EXPECT_EQ(fossilCarrier(driver, kNoPort), -1);
  EXPECT_TRUE(driver.requests.empty());
}

}  // namespace
}  // namespace korvale
