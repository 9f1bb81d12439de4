#ifndef KORVALE_FOSSIL_FOSSIL_DRIVER_H_
#define KORVALE_FOSSIL_FOSSIL_DRIVER_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "fossil/fossil_interrupt.h"
#include "fossil/host_line.h"

namespace korvale {

// How long the driver waits for a line that makes no progress.
struct FossilDriverLimits {
  // A line that takes no byte of a waiting block for this long counts as hung up, so a hung
  // line cannot hold the door (block write, transmit with wait, draining).
  std::chrono::milliseconds stall{10000};
  // Receive with wait (02h) gives up after this long without a byte.
  std::chrono::milliseconds receive{10000};
};

// The moments the driver's limits are measured in; a test gives a clock it moves itself.
using FossilClock = std::function<std::chrono::steady_clock::time_point()>;

// The FOSSIL driver (revision 5) emulated over host lines: the requests of interrupt 14h for
// the ports whose lines `settings` names (KORVALE_PORT<n> in the door, see line_name.h).
//
// Each open port has an input buffer of kInputBufferSize bytes and a transmit buffer of
// kOutputBufferSize bytes, filled from and emptied into the line at every request for the
// port; no request ever waits without bound. Requests for a port that is not open get the
// answer of a port without carrier; requests the driver does not know come back unchanged.
class EmulatedFossilDriver : public FossilInterrupt {
 public:
  static constexpr size_t kInputBufferSize = 2048;
  static constexpr size_t kOutputBufferSize = 4096;
  static constexpr size_t kInfoSize = 19;  // the revision 5 driver information structure
  static constexpr const char* kIdentification = "Korvale emulated FOSSIL driver";

  explicit EmulatedFossilDriver(PortSettings settings, FossilDriverLimits limits = {},
                                FossilClock now = std::chrono::steady_clock::now);
  ~EmulatedFossilDriver() override;

  Registers interrupt14(const Registers& in) override;

 private:
  struct Port {
    std::unique_ptr<HostLine> line;
    std::deque<uint8_t> input;
    std::string output;  // wire bytes not yet taken by the line
    // The last moment the line took output, or had none to take.
    std::chrono::steady_clock::time_point lastProgress;
  };

  bool open(uint16_t number);
  void close(uint16_t number);
  // Moves bytes between the line and the buffers as far as the line allows without waiting.
  void service(Port& port);
  // Waits until the transmit buffer is empty or carrier is lost.
  void drain(Port& port);
  // Takes up to `size` bytes for sending, waiting for room while carrier holds; the count.
  size_t take(Port& port, const uint8_t* bytes, size_t size, bool wait);
  // The line's carrier; a line that has taken nothing for the stall limit loses it.
  bool carrier(Port& port);
  uint16_t status(Port& port);
  void fillInfo(Port* port, Registers& r);

  PortSettings settings_;
  FossilDriverLimits limits_;
  FossilClock now_;
  std::map<uint16_t, Port> ports_;
};

}  // namespace korvale

#endif  // KORVALE_FOSSIL_FOSSIL_DRIVER_H_
