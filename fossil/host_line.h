#ifndef KORVALE_FOSSIL_HOST_LINE_H_
#define KORVALE_FOSSIL_HOST_LINE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fossil/line_name.h"
#include "fossil/telnet_filter.h"

namespace korvale {

// One caller's line on the host: the descriptors the emulated FOSSIL driver reads and
// writes. No call ever waits longer than the time-out it is given.
//
// Hang-up: the line counts as hung up once the other side is gone: a read of 0, EIO or a
// reset on a terminal or socket, POLLHUP or POLLERR, a write that fails for good, and for
// `stdio` a SIGHUP as well. On a serial line (one that reports modem lines) carrier is DCD.
// The end of a pipe or a file on the input side is no hang-up, only the end of the input.
class HostLine {
 public:
  // Opens the line; nullptr when it cannot be opened (no such device, a descriptor that is
  // not open). A device is opened by the line and closed with it; an inherited descriptor
  // (fd:N, telnet:N, stdio) stays open. Terminals are put in raw mode, 8N1, and put back
  // when the line is destroyed (an inherited terminal at the program's end).
  static std::unique_ptr<HostLine> open(const LineName& name);

  ~HostLine();
  HostLine(const HostLine&) = delete;
  HostLine& operator=(const HostLine&) = delete;

  // Reads what has arrived, up to `size` bytes, without waiting; the telnet protocol is taken
  // out of it. 0 when nothing (or only telnet commands) arrived.
  size_t read(uint8_t* buffer, size_t size);
  // Writes what the line takes at once of `size` wire bytes; the count taken.
  size_t write(const uint8_t* bytes, size_t size);
  // The wire bytes the line sends first: a telnet line's request for character mode.
  std::string_view greeting() const { return telnet_ ? kTelnetCharacterMode : ""; }
  // Appends a byte as it goes on the wire (doubled 0xFF on a telnet line).
  void encode(uint8_t byte, std::string* wire) const;
  // Waits up to timeoutMs for the line to be able to take output (forOutput) or to have
  // input, or to hang up.
  void wait(bool forOutput, int timeoutMs);

  bool carrier();
  // True once a pipe or file on the input side has ended: no byte will come any more.
  bool inputEnded() const { return inputEnded_; }
  // Counts the line as hung up from now on (a line that takes nothing for too long).
  void hangUp() { hungUp_ = true; }

  // The line control byte of FOSSIL function 00h: rate code in bits 7-5, parity in 4-3,
  // stop bits in 2, data bits in 1-0. Only a terminal has any of these.
  void setLineControl(uint8_t control);
  // The line control byte of the line's current rate and format; 38400 8N1 for a line that
  // has no rate (or one outside the codes).
  uint8_t lineControl() const;
  // DTR of a serial line.
  void setDtr(bool raise);
  // FOSSIL function 0Fh's mask: bit 0 XON/XOFF on output, bit 1 CTS/RTS, bit 3 XON/XOFF on
  // input. Terminals only.
  void setFlowControl(uint8_t mask);
  // Throws away what waits on the host side of the line (a terminal's queues; for a socket
  // what has arrived).
  void purgeInput();
  void purgeOutput();

 private:
  HostLine() = default;
  void makeRaw(int fd);
  // Watches a descriptor for the signs of a hang-up without taking input.
  void checkHangUp(int fd);
  void noteReadEnd(bool error);

  LineName::Kind kind_ = LineName::Kind::kDevice;
  int inFd_ = -1, outFd_ = -1;
  bool owned_ = false;        // opened by the line, so closed by it
  bool nonBlocking_ = false;  // O_NONBLOCK is ours to set (a device we opened)
  bool inSocket_ = false, outSocket_ = false;
  bool inStream_ = false;  // the input is a terminal or socket: its end is a hang-up
  bool outStream_ = false;
  bool serial_ = false;  // reports modem lines
  bool terminal_ = false;
  bool hungUp_ = false;
  bool inputEnded_ = false;
  std::optional<TelnetFilter> telnet_;
};

}  // namespace korvale

#endif  // KORVALE_FOSSIL_HOST_LINE_H_
