#ifndef KORVALE_TESTS_RECORDING_FOSSIL_H_
#define KORVALE_TESTS_RECORDING_FOSSIL_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "fossil/fossil_interrupt.h"
#include "fossil/line_name.h"

namespace korvale {

// A FOSSIL driver double for unit tests and fuzz targets alike: a caller's line that answers
// on every port from a script and keeps every request as it came. Requests it has no script
// for come back unchanged.
class RecordingFossil : public FossilInterrupt {
 public:
  struct Request {
    Registers in;
    std::string block;  // 19h: the CX bytes at ES:DI as the request found them
  };

  // The script.
  uint16_t initAnswer = kFossilSignature;  // AX of 04h
  std::deque<bool> carrier;                // successive 03h answers; then carrierAfter
  bool carrierAfter = true;
  size_t carrierUntilSent = SIZE_MAX;  // carrier drops once 19h has taken this many bytes
  std::deque<uint8_t> input;           // the caller's keys, waiting to be received (0Ch, 02h)
  size_t takeAtMost = SIZE_MAX;        // 19h takes no more of a block than this
  // Every port's line as KORVALE_PORT<n> names it, which places the door's local screen.
  std::string lineSetting = "/dev/ttyS0";

  // What happened.
  std::vector<Request> requests;
  std::string sent;  // every byte 19h took

  Registers interrupt14(const Registers& in) override;

  // The settings of the ports, to give the door with the fake as a driver is given them.
  PortSettings portSettings() const;

  // The functions (AH) of the requests, in order.
  std::vector<uint8_t> functions() const;
};

}  // namespace korvale

#endif  // KORVALE_TESTS_RECORDING_FOSSIL_H_
