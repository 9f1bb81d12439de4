#ifndef KORVALE_KVSETUP_ADDRESS_PARSING_H_
#define KORVALE_KVSETUP_ADDRESS_PARSING_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace korvale {

// The addresses typed in the setup dialogue, read as the C library's formatted input reads
// them: a number is optional white space, an optional sign and at least one decimal digit
// (its value wrapping as a 16-bit int); each separator must follow its number at once; a
// word is the run of non-white characters after optional white space. Reading stops at the
// first thing that does not fit, and only the values read before it count.

struct NetworkAddress {
  int16_t zone = 0, net = 0, node = 0;
  std::string domain;
};

// "Zone:Net/Node@Domain". All three numbers are needed: with fewer the address is 0:0/0.
// The domain is kept only when the three numbers and a word after "@" were all read.
NetworkAddress parseNetworkAddress(std::string_view answer);

struct BossAddress {
  int16_t net = 0, node = 0;
};

// "Net/Node"; whatever cannot be read stays 0.
BossAddress parseBossAddress(std::string_view answer);

struct GatewayAddress {
  int16_t zone = 0, net = 0, node = 0;
};

// "Zone:Net/Node", where "Net/Node" is completed with the system's own zone and a bare node
// number with the system's own zone and net. Zone and net alone leave the node 0; an answer
// that does not start with a number gives 0:0/0.
GatewayAddress parseGatewayAddress(std::string_view answer, int16_t ownZone, int16_t ownNet);

}  // namespace korvale

#endif  // KORVALE_KVSETUP_ADDRESS_PARSING_H_
