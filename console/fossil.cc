#include "console/fossil.h"

#include "text/little_endian.h"

namespace korvale {

namespace {

constexpr int16_t kNoPort = -1;

Registers request(uint8_t function, int16_t port) {
  Registers r;
  r.setAh(function);
  r.dx = static_cast<uint16_t>(port);
  return r;
}

uint8_t rateCode(uint16_t rate) {
  switch (rate) {
    case 300:
      return 0x40;
    case 600:
      return 0x60;
    case 1200:
      return 0x80;
    case 2400:
      return 0xA0;
    case 4800:
      return 0xC0;
    case 9600:
      return 0xE0;
    case 38400:
      return 0x20;
    default:
      return 0x00;  // 19200, and the rates the table lacks
  }
}

}  // namespace

uint16_t fossilInit(FossilInterrupt& driver, int16_t port) {
  return driver.interrupt14(request(0x04, port)).ax == kFossilSignature ? kFossilSignature : 0;
}

void fossilDeinit(FossilInterrupt& driver, int16_t port) {
  if (port != kNoPort) driver.interrupt14(request(0x05, port));
}

void fossilSetBaud(FossilInterrupt& driver, int16_t port, uint16_t rate) {
  if (port == kNoPort) return;
  Registers r = request(0x00, port);
  r.setAl(rateCode(rate) | 0x03);
  driver.interrupt14(r);
}

void fossilSetDtr(FossilInterrupt& driver, int16_t port, bool raise) {
  if (port == kNoPort) return;
  Registers r = request(0x06, port);
  r.setAl(raise ? 1 : 0);
  driver.interrupt14(r);
}

void fossilSetWatchdog(FossilInterrupt& driver, int16_t port, bool enable) {
  if (port == kNoPort) return;
  Registers r = request(0x14, port);
  r.setAl(enable ? 1 : 0);
  driver.interrupt14(r);
}

uint16_t fossilWriteString(FossilInterrupt& driver, int16_t port, std::string_view text) {
  if (port == kNoPort) return 0;
  Registers r = request(0x19, port);
  r.cx = static_cast<uint16_t>(text.size());
  // The driver only reads a block it is to send.
  r.buffer = reinterpret_cast<uint8_t*>(const_cast<char*>(text.data()));
  return driver.interrupt14(r).ax;
}

void fossilPurgeOutput(FossilInterrupt& driver, int16_t port) {
  if (port != kNoPort) driver.interrupt14(request(0x09, port));
}

void fossilPurgeInput(FossilInterrupt& driver, int16_t port) {
  if (port != kNoPort) driver.interrupt14(request(0x0A, port));
}

uint8_t fossilReadKey(FossilInterrupt& driver, int16_t port) {
  if (port == kNoPort) return 0;
  if (driver.interrupt14(request(0x0C, port)).ah() != 0) return 0;
  return driver.interrupt14(request(0x02, port)).al();
}

void fossilReadBlock(FossilInterrupt& driver, int16_t port, uint8_t* buffer) {
  if (port == kNoPort) return;
  Registers r = request(0x18, port);
  r.cx = 98;
  r.buffer = buffer;
  const uint16_t count = driver.interrupt14(r).ax;
  buffer[count < 98 ? count : 98] = 0;
}

int fossilCarrier(FossilInterrupt& driver, int16_t port) {
  if (port == kNoPort) return -1;
  return (driver.interrupt14(request(0x03, port)).al() & 0x80) != 0 ? -1 : 0;
}

void fossilWaitOutput(FossilInterrupt& driver, int16_t port) {
  if (port == kNoPort) return;
  for (;;) {
    uint8_t info[kDriverInfoSize] = {};
    fossilDriverInfo(driver, info, port);
    const auto pending = static_cast<int16_t>(decodeLE16(&info[12]) - decodeLE16(&info[14]));
    if (pending < 200 || fossilCarrier(driver, port) == 0) return;
  }
}

uint16_t fossilDriverInfo(FossilInterrupt& driver, uint8_t* info, int16_t port) {
  Registers r = request(0x1B, port);
  r.cx = kDriverInfoSize;
  r.buffer = info;
  return driver.interrupt14(r).ax;
}

void fossilSendChar(FossilInterrupt& driver, int16_t port, char c, std::FILE* standardOutput) {
  if (port != kNoPort) {
    Registers r = request(0x01, port);
    r.setAl(static_cast<uint8_t>(c));
    driver.interrupt14(r);
  }
  if (c != '\a') std::fputc(static_cast<unsigned char>(c), standardOutput);
}

}  // namespace korvale
