#ifndef KORVALE_CONSOLE_FOSSIL_H_
#define KORVALE_CONSOLE_FOSSIL_H_

#include <cstdint>
#include <string_view>

#include "fossil/fossil_interrupt.h"

namespace korvale {

// The FOSSIL functions the programs call; the driver answers the others too, for any door.
// Port -1 is "no serial port": every function but fossilInit then makes no request and gives
// its fixed result.

// 04h. 1954h when the driver answered with it, else 0.
uint16_t fossilInit(FossilInterrupt& driver, int16_t port);
// 05h.
void fossilDeinit(FossilInterrupt& driver, int16_t port);
// 19h with the whole text as one block; the count the driver took (0 for port -1).
uint16_t fossilWriteString(FossilInterrupt& driver, int16_t port, std::string_view text);
// 0Ch, then 02h when a character waits; 0 when none does.
uint8_t fossilReadKey(FossilInterrupt& driver, int16_t port);
// 03h. -1 while carrier is present, else 0.
int fossilCarrier(FossilInterrupt& driver, int16_t port);

}  // namespace korvale

#endif  // KORVALE_CONSOLE_FOSSIL_H_
