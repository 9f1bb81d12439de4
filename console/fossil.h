#ifndef KORVALE_CONSOLE_FOSSIL_H_
#define KORVALE_CONSOLE_FOSSIL_H_

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "fossil/fossil_interrupt.h"

namespace korvale {

constexpr size_t kDriverInfoSize = 20;

// The FOSSIL functions. Port -1 is "no serial port": every function but fossilInit and
// fossilDriverInfo then makes no request and gives its fixed result.

// 04h. 1954h when the driver answered with it, else 0.
uint16_t fossilInit(FossilInterrupt& driver, int16_t port);
// 05h.
void fossilDeinit(FossilInterrupt& driver, int16_t port);
// 00h with the rate's code and 8N1; a rate outside the table sends the code of 19200.
void fossilSetBaud(FossilInterrupt& driver, int16_t port, uint16_t rate);
// 06h.
void fossilSetDtr(FossilInterrupt& driver, int16_t port, bool raise);
// 14h.
void fossilSetWatchdog(FossilInterrupt& driver, int16_t port, bool enable);
// 19h with the whole text as one block; the count the driver took (0 for port -1).
uint16_t fossilWriteString(FossilInterrupt& driver, int16_t port, std::string_view text);
// 09h.
void fossilPurgeOutput(FossilInterrupt& driver, int16_t port);
// 0Ah.
void fossilPurgeInput(FossilInterrupt& driver, int16_t port);
// 0Ch, then 02h when a character waits; 0 when none does.
uint8_t fossilReadKey(FossilInterrupt& driver, int16_t port);
// 18h for up to 98 waiting bytes, stored NUL-terminated; the buffer holds at least 99 bytes.
// For port -1 the buffer is left untouched.
void fossilReadBlock(FossilInterrupt& driver, int16_t port, uint8_t* buffer);
// 03h. -1 while carrier is present, else 0.
int fossilCarrier(FossilInterrupt& driver, int16_t port);
// Polls 1Bh until fewer than 200 bytes wait to be sent; also returns once carrier is lost,
// so that a dropped line cannot hold the door forever.
void fossilWaitOutput(FossilInterrupt& driver, int16_t port);
// 1Bh into a 20-byte buffer; the count of bytes the driver filled in.
uint16_t fossilDriverInfo(FossilInterrupt& driver, uint8_t* info, int16_t port);
// 01h, then the character on standard output unless it is BEL.
void fossilSendChar(FossilInterrupt& driver, int16_t port, char c, std::FILE* standardOutput);

}  // namespace korvale

#endif  // KORVALE_CONSOLE_FOSSIL_H_
