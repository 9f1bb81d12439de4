#ifndef KORVALE_FOSSIL_TELNET_FILTER_H_
#define KORVALE_FOSSIL_TELNET_FILTER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvale {

// Takes the telnet protocol out of what a telnet caller sends: IAC IAC is one 0xFF byte;
// commands (IAC and one byte), option negotiation (IAC WILL/WONT/DO/DONT and the option)
// and subnegotiation (IAC SB ... IAC SE) are dropped; CR NUL is CR. A command split across
// reads is followed, so the input may arrive in pieces of any size.
class TelnetFilter {
 public:
  // Filters `size` bytes in place; the count of data bytes left at the front of `bytes`.
  size_t filter(uint8_t* bytes, size_t size);

 private:
  enum class State { kData, kAfterCr, kCommand, kOption, kSubnegotiation, kSubnegotiationIac };
  State state_ = State::kData;
};

// Appends the bytes of `byte` as they go to a telnet caller: 0xFF is doubled.
void appendTelnetEscaped(uint8_t byte, std::string* wire);

constexpr uint8_t kTelnetIac = 0xFF;

// IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD: asks the caller's client for character mode, so
// that a key such as the space bar arrives as it is typed, not with the next Enter.
constexpr std::string_view kTelnetCharacterMode = "\xff\xfb\x01\xff\xfb\x03";

}  // namespace korvale

#endif  // KORVALE_FOSSIL_TELNET_FILTER_H_
