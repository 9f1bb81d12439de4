#include "fossil/fossil_driver.h"

#include <algorithm>
#include <cstring>

#include "text/little_endian.h"

namespace korvale {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kDriverRevision = 5;
constexpr uint8_t kHighestFunction = 0x1B;
// How long one wait inside a request lasts before carrier and the limits are looked at again.
constexpr int kWaitSliceMs = 100;
// A short wait in 1Bh while output is queued, so that a door polling the buffer until it
// drains lets the line drain instead of spinning.
constexpr int kInfoWaitMs = 10;

// Status word of 03h: AH bit 0 data waiting, bit 5 room in the transmit buffer, bit 6
// transmit buffer empty; AL bit 3 always set, bit 7 carrier.
constexpr uint16_t kDataReady = 0x0100;
constexpr uint16_t kRoom = 0x2000;
constexpr uint16_t kEmpty = 0x4000;
constexpr uint16_t kAlwaysSet = 0x0008;
constexpr uint16_t kCarrier = 0x0080;
constexpr uint16_t kNoPortStatus = kRoom | kEmpty | kAlwaysSet;
constexpr uint16_t kReceiveTimedOut = 0x8000;

int millisecondsLeft(Clock::time_point now, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, kWaitSliceMs));
}

}  // namespace

EmulatedFossilDriver::EmulatedFossilDriver(PortSettings settings, FossilDriverLimits limits,
                                           FossilClock now)
    : settings_(std::move(settings)), limits_(limits), now_(std::move(now)) {}

EmulatedFossilDriver::~EmulatedFossilDriver() = default;

bool EmulatedFossilDriver::open(uint16_t number) {
  if (ports_.count(number) != 0) return true;
  if (number >= 0x8000) return false;  // port -1 and the like name no line
  LineName name;
  if (!parseLineName(settings_(number), &name)) return false;
  std::unique_ptr<HostLine> line = HostLine::open(name);
  if (line == nullptr) return false;
  Port& port = ports_[number];
  port.line = std::move(line);
  port.output = port.line->greeting();
  port.lastProgress = now_();
  return true;
}

void EmulatedFossilDriver::close(uint16_t number) {
  const auto it = ports_.find(number);
  if (it == ports_.end()) return;
  drain(it->second);
  ports_.erase(it);
}

void EmulatedFossilDriver::service(Port& port) {
  while (!port.output.empty()) {
    const size_t n =
        port.line->write(reinterpret_cast<const uint8_t*>(port.output.data()), port.output.size());
    if (n == 0) break;
    port.output.erase(0, n);
    port.lastProgress = now_();
  }
  if (port.output.empty()) port.lastProgress = now_();
  while (port.input.size() < kInputBufferSize) {
    uint8_t bytes[512];
    const size_t n =
        port.line->read(bytes, std::min(sizeof bytes, kInputBufferSize - port.input.size()));
    if (n == 0) break;
    port.input.insert(port.input.end(), bytes, bytes + n);
  }
}

bool EmulatedFossilDriver::carrier(Port& port) {
  if (!port.output.empty() && now_() - port.lastProgress >= limits_.stall) {
    port.line->hangUp();
  }
  if (port.line->carrier()) return true;
  port.output.clear();  // nothing will take it any more
  return false;
}

void EmulatedFossilDriver::drain(Port& port) {
  service(port);
  while (!port.output.empty() && carrier(port)) {
    port.line->wait(true, kWaitSliceMs);
    service(port);
  }
}

size_t EmulatedFossilDriver::take(Port& port, const uint8_t* bytes, size_t size, bool wait) {
  size_t taken = 0;
  std::string wire;
  for (;;) {
    service(port);
    if (!carrier(port)) break;
    while (taken < size) {
      wire.clear();
      port.line->encode(bytes[taken], &wire);
      if (port.output.size() + wire.size() > kOutputBufferSize) break;
      port.output += wire;
      ++taken;
    }
    service(port);
    if (taken == size || !wait) break;
    port.line->wait(true, kWaitSliceMs);
  }
  return taken;
}

uint16_t EmulatedFossilDriver::status(Port& port) {
  service(port);
  uint16_t s = kAlwaysSet;
  if (carrier(port)) s |= kCarrier;
  if (!port.input.empty()) s |= kDataReady;
  if (port.output.size() < kOutputBufferSize) s |= kRoom;
  if (port.output.empty()) s |= kEmpty;
  return s;
}

void EmulatedFossilDriver::fillInfo(Port* port, Registers& r) {
  if (port != nullptr) {
    service(*port);
    if (!port->output.empty()) {
      port->line->wait(true, kInfoWaitMs);
      service(*port);
    }
  }
  // Revision 5 layout: 0 size, 2 revision, 3 driver's own revision, 4 far pointer to the
  // identification (none: the driver lives outside any DOS address space), 8 input buffer
  // size, 10 free, 12 transmit buffer size, 14 free, 16 screen width, 17 height, 18 line
  // control byte (rate and format).
  uint8_t info[kInfoSize] = {};
  encodeLE16(&info[0], kInfoSize);
  info[2] = kDriverRevision;
  info[3] = 0;
  encodeLE16(&info[8], kInputBufferSize);
  encodeLE16(&info[10],
             static_cast<uint16_t>(kInputBufferSize - (port != nullptr ? port->input.size() : 0)));
  encodeLE16(&info[12], kOutputBufferSize);
  encodeLE16(&info[14], static_cast<uint16_t>(kOutputBufferSize -
                                              (port != nullptr ? port->output.size() : 0)));
  info[16] = 80;
  info[17] = 25;
  info[18] = port != nullptr ? port->line->lineControl() : 0x23;
  const size_t n = r.buffer != nullptr ? std::min<size_t>(r.cx, kInfoSize) : 0;
  if (n > 0) std::memcpy(r.buffer, info, n);
  r.ax = static_cast<uint16_t>(n);
}

Registers EmulatedFossilDriver::interrupt14(const Registers& in) {
  Registers r = in;
  const auto it = ports_.find(in.dx);
  Port* port = it != ports_.end() ? &it->second : nullptr;
  switch (in.ah()) {
    case 0x00:  // set rate and format
      if (port != nullptr) port->line->setLineControl(in.al());
      r.ax = port != nullptr ? status(*port) : kNoPortStatus;
      break;
    case 0x01: {  // transmit with wait
      const uint8_t byte = in.al();
      if (port != nullptr) take(*port, &byte, 1, true);
      r.ax = port != nullptr ? status(*port) : kNoPortStatus;
      break;
    }
    case 0x02: {  // receive with wait
      r.ax = kReceiveTimedOut;
      if (port == nullptr) break;
      const Clock::time_point deadline = now_() + limits_.receive;
      for (;;) {
        service(*port);
        if (!port->input.empty()) {
          r.ax = port->input.front();
          port->input.pop_front();
          break;
        }
        if (!carrier(*port) || port->line->inputEnded() || now_() >= deadline) break;
        port->line->wait(false, millisecondsLeft(now_(), deadline));
      }
      break;
    }
    case 0x03:  // status
      r.ax = port != nullptr ? status(*port) : kNoPortStatus;
      break;
    case 0x04:  // initialise
      if (open(in.dx)) {
        r.ax = kFossilSignature;
        r.bx = static_cast<uint16_t>(kDriverRevision << 8 | kHighestFunction);
      } else {
        r.ax = 0;
      }
      break;
    case 0x05:  // de-initialise
      close(in.dx);
      break;
    case 0x06:  // DTR
      if (port != nullptr) port->line->setDtr(in.al() == 1);
      break;
    case 0x08:  // wait until sent
      if (port != nullptr) drain(*port);
      break;
    case 0x09:  // purge output
      if (port != nullptr) {
        port->output.clear();
        port->line->purgeOutput();
      }
      break;
    case 0x0A:  // purge input
      if (port != nullptr) {
        port->input.clear();
        port->line->purgeInput();
      }
      break;
    case 0x0B: {  // transmit without wait
      const uint8_t byte = in.al();
      r.ax = port != nullptr ? static_cast<uint16_t>(take(*port, &byte, 1, false)) : 0;
      break;
    }
    case 0x0C:  // peek
      r.ax = 0xFFFF;
      if (port != nullptr) {
        service(*port);
        if (!port->input.empty()) r.ax = port->input.front();
      }
      break;
    case 0x0D:  // local keyboard, without wait: the console has the keyboard, not the driver
      r.ax = 0xFFFF;
      break;
    case 0x0F:  // flow control
      if (port != nullptr) port->line->setFlowControl(in.al());
      break;
    case 0x10:  // Ctrl-C / Ctrl-K checking: none is kept
      r.ax = 0;
      break;
    case 0x14:  // watchdog: a lost carrier already ends the door's output
      break;
    case 0x18: {  // read block without wait
      size_t n = 0;
      if (port != nullptr && in.buffer != nullptr) {
        service(*port);
        n = std::min<size_t>(in.cx, port->input.size());
        std::copy_n(port->input.begin(), n, in.buffer);
        port->input.erase(port->input.begin(), port->input.begin() + static_cast<ptrdiff_t>(n));
      }
      r.ax = static_cast<uint16_t>(n);
      break;
    }
    case 0x19:  // write block
      r.ax = port != nullptr && in.buffer != nullptr
                 ? static_cast<uint16_t>(take(*port, in.buffer, in.cx, true))
                 : 0;
      break;
    case 0x1B:  // driver information
      fillInfo(port, r);
      break;
    default:
      break;
  }
  return r;
}

}  // namespace korvale
