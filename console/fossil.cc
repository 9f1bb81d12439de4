/*
 * Wraps the FOSSIL functions the console uses as interrupt-14h requests, AH carrying the function
 * and DX the port. Every function except fossilInit returns a fixed result for port -1 without
 * calling the driver.
 */
#include "console/fossil.h"

namespace korvale {

namespace {

constexpr int16_t kNoPort = -1;

Registers request(uint8_t function, int16_t port) {
  Registers r;
  r.setAh(function);
  r.dx = static_cast<uint16_t>(port);
  return r;
}

}  // namespace

uint16_t fossilInit(FossilInterrupt& driver, int16_t port) {
  return driver.interrupt14(request(0x04, port)).ax == kFossilSignature ? kFossilSignature : 0;
}

void fossilDeinit(FossilInterrupt& driver, int16_t port) {
  if (port != kNoPort) driver.interrupt14(request(0x05, port));
}

uint16_t fossilWriteString(FossilInterrupt& driver, int16_t port, std::string_view text) {
  if (port == kNoPort) return 0;
  Registers r = request(0x19, port);
  r.cx = static_cast<uint16_t>(text.size());
  // The driver only reads a block it is to send.
  r.buffer = reinterpret_cast<uint8_t*>(const_cast<char*>(text.data()));
  return driver.interrupt14(r).ax;
}

uint8_t fossilReadKey(FossilInterrupt& driver, int16_t port) {
  if (port == kNoPort) return 0;
  // A nonzero AH from 0Ch means no character waits, and 02h is skipped; a NUL read also comes back
  // as 0.
  if (driver.interrupt14(request(0x0C, port)).ah() != 0) return 0;
  return driver.interrupt14(request(0x02, port)).al();
}

int fossilCarrier(FossilInterrupt& driver, int16_t port) {
  if (port == kNoPort) return -1;
  // AL bit 7 is the carrier-detect bit; port -1 counts as connected.
  return (driver.interrupt14(request(0x03, port)).al() & 0x80) != 0 ? -1 : 0;
}

}  // namespace korvale
