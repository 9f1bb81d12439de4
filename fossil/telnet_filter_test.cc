/*
 * Runs each case through the filter twice, once in a single call and once a byte per call. Both
 * runs must give the same output, which shows that state carried between calls works.
 */
#include "fossil/telnet_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvale {
namespace {

// Filters a copy in place and keeps only the first n bytes, the ones the filter reports as data.
std::string filterAll(TelnetFilter& filter, std::string bytes) {
  std::vector<uint8_t> b(bytes.begin(), bytes.end());
  const size_t n = filter.filter(b.data(), b.size());
  return std::string(b.begin(), b.begin() + static_cast<ptrdiff_t>(n));
}

// Builds a byte string from ints, so that 255 and 0 can appear in a case.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

TEST(TelnetFilterTest, TakesTheProtocolOutOfTheInput) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  const Case cases[] = {
      {"plain", "abc \x03", "abc \x03"},
      {"doubled IAC is 0xFF", bytes({'a', 255, 255, 'b'}), bytes({'a', 255, 'b'})},
      {"negotiation", bytes({255, 251, 1, 255, 253, 3, 'k', 255, 252, 34, 255, 254, 31}), "k"},
      {"commands", bytes({255, 241, 'x', 255, 249, 255, 246, 'y'}), "xy"},
      {"subnegotiation", bytes({'a', 255, 250, 31, 0, 80, 255, 255, 0, 24, 255, 240, 'b'}), "ab"},
      {"CR NUL is CR", bytes({'\r', 0, 'q'}), "\rq"},
      {"CR LF stays", "\r\n", "\r\n"},
      {"NUL alone stays", bytes({'a', 0}), bytes({'a', 0})},
      {"CR CR NUL", bytes({'\r', '\r', 0}), "\r\r"},
      {"IAC after CR", bytes({'\r', 255, 251, 1, 0}), bytes({'\r', 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetFilter filter;
    EXPECT_EQ(filterAll(filter, c.in), c.out);
    // The same bytes one at a time.
    TelnetFilter bytewise;
    std::string out;
    // Each byte is its own call, so, for example, the IAC and the WILL of a negotiation arrive in
    // separate calls.
    for (char b : c.in) out += filterAll(bytewise, std::string(1, b));
    EXPECT_EQ(out, c.out);
  }
}

TEST(TelnetFilterTest, EscapesIacOnTheWayOut) {
  std::string wire;
  // Only 255 is doubled; NUL and CR pass as they are, and no NUL is added after CR on output.
  for (int b : {int{'a'}, 255, 0, int{'\r'}}) appendTelnetEscaped(static_cast<uint8_t>(b), &wire);
  EXPECT_EQ(wire, bytes({'a', 255, 255, 0, '\r'}));
}

}  // namespace
}  // namespace korvale
