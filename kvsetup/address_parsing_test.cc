#include "kvsetup/address_parsing.h"

#include <gtest/gtest.h>

namespace korvale {
namespace {

TEST(ParseNetworkAddress, KeepsTheAddressOnlyWhenAllThreeNumbersAreThere) {
  const struct {
    const char* answer;
    int zone, net, node;
    const char* domain;
  } cases[] = {
      {"2:250/7@fidonet", 2, 250, 7, "fidonet"},
      {"2:250/7@FidoNet", 2, 250, 7, "FidoNet"},  // the domain keeps its case
      {"2:250/7", 2, 250, 7, ""},
      {"2:250/7@", 2, 250, 7, ""},
      {"2:250/7@  ", 2, 250, 7, ""},
      {"2:250/7 @fidonet", 2, 250, 7, ""},  // "@" must follow the node at once
      {"2:250/7@fido net", 2, 250, 7, "fido"},
      {"2:250/7@ fido", 2, 250, 7, "fido"},  // blanks before the word are skipped
      {" 2: 250/ +7", 2, 250, 7, ""},        // blanks and a sign before a number are fine
      {"-1:-2/-3", -1, -2, -3, ""},
      {"2:250/7x", 2, 250, 7, ""},
      {"250/7", 0, 0, 0, ""},
      {"2:250", 0, 0, 0, ""},
      {"2:250/", 0, 0, 0, ""},
      {"2 :250/7", 0, 0, 0, ""},
      {"2:250/-", 0, 0, 0, ""},
      {"", 0, 0, 0, ""},
      {"   ", 0, 0, 0, ""},
      {"zone", 0, 0, 0, ""},
      {"1:70000/65535", 1, 4464, -1, ""},  // numbers wrap as 16-bit ints
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const NetworkAddress a = parseNetworkAddress(c.answer);
    EXPECT_EQ(a.zone, c.zone);
    EXPECT_EQ(a.net, c.net);
    EXPECT_EQ(a.node, c.node);
    EXPECT_EQ(a.domain, c.domain);
  }
}

TEST(ParseBossAddress, KeepsWhateverWasRead) {
  const struct {
    const char* answer;
    int net, node;
  } cases[] = {
      {"250/1", 250, 1}, {"250", 250, 0}, {"250/", 250, 0},    {"250 /1", 250, 0},
      {"/1", 0, 0},      {"", 0, 0},      {" 250/ 1", 250, 1}, {"x", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const BossAddress b = parseBossAddress(c.answer);
    EXPECT_EQ(b.net, c.net);
    EXPECT_EQ(b.node, c.node);
  }
}

TEST(ParseGatewayAddress, CompletesShortFormsWithTheSystemsOwnAddress) {
  const struct {
    const char* answer;
    int zone, net, node;
  } cases[] = {
      {"1:396/1", 1, 396, 1},                        // a full address as typed
      {"396/1", 2, 396, 1},                          // net/node: the system's zone
      {"7", 2, 250, 7},                              // a bare node: the system's zone and net
      {" 7x", 2, 250, 7},     {"1:396", 1, 396, 0},  // zone and net only: no node
      {"1:396/", 1, 396, 0},  {"1:", 2, 250, 1},  // one number read, then read again as a bare node
      {"", 0, 0, 0},          {" ", 0, 0, 0},
      {"x1:396/1", 0, 0, 0},  // no number at the start
      {":396/1", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const GatewayAddress g = parseGatewayAddress(c.answer, 2, 250);
    EXPECT_EQ(g.zone, c.zone);
    EXPECT_EQ(g.net, c.net);
    EXPECT_EQ(g.node, c.node);
  }
}

}  // namespace
}  // namespace korvale
