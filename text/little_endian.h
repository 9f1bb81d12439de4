#ifndef KORVALE_TEXT_LITTLE_ENDIAN_H_
#define KORVALE_TEXT_LITTLE_ENDIAN_H_

#include <cstdint>

namespace korvale {

// Fixed-width little-endian coding of the integers in the board's record files.

inline uint16_t decodeLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline void encodeLE16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value & 0xFF);
  p[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace korvale

#endif  // KORVALE_TEXT_LITTLE_ENDIAN_H_
