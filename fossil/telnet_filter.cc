/*
 * Strips the telnet protocol from input with a state machine. state_ lasts between calls, so a
 * sequence split across two reads is still removed. Kept bytes are packed toward the front of the
 * same buffer, never ahead of the byte being read. appendTelnetEscaped is the output side,
 * doubling IAC.
 */
#include "fossil/telnet_filter.h"

namespace korvale {

namespace {

constexpr uint8_t kSe = 240;
constexpr uint8_t kSb = 250;
constexpr uint8_t kWill = 251;
constexpr uint8_t kDont = 254;
constexpr uint8_t kCr = 13;

}  // namespace

size_t TelnetFilter::filter(uint8_t* bytes, size_t size) {
  size_t kept = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = bytes[i];
    switch (state_) {
      // After a kept CR, any byte but NUL is handled as ordinary data by falling through.
      case State::kAfterCr:
        state_ = State::kData;
        if (b == 0) break;  // CR NUL is a bare CR
        [[fallthrough]];
      case State::kData:
        if (b == kTelnetIac) {
          state_ = State::kCommand;
        } else {
          bytes[kept++] = b;
          if (b == kCr) state_ = State::kAfterCr;
        }
        break;
      case State::kCommand:
        if (b == kTelnetIac) {
          bytes[kept++] = b;
          state_ = State::kData;
        } else if (b >= kWill && b <= kDont) {
          // Bytes 251 to 254 are WILL, WONT, DO and DONT, each followed by one option byte that
          // kOption drops.
          state_ = State::kOption;
        } else if (b == kSb) {
          state_ = State::kSubnegotiation;
        } else {
          state_ = State::kData;  // NOP, GA, AYT and the like carry nothing for the door
        }
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSubnegotiation:
        if (b == kTelnetIac) state_ = State::kSubnegotiationIac;
        break;
      case State::kSubnegotiationIac:
        // Inside a subnegotiation, IAC followed by anything but SE (IAC IAC included) stays in the
        // subnegotiation.
        state_ = b == kSe ? State::kData : State::kSubnegotiation;
        break;
    }
  }
  return kept;
}

void appendTelnetEscaped(uint8_t byte, std::string* wire) {
  wire->push_back(static_cast<char>(byte));
  if (byte == kTelnetIac) wire->push_back(static_cast<char>(byte));
}

}  // namespace korvale
