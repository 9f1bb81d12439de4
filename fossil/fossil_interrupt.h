#ifndef KORVALE_FOSSIL_FOSSIL_INTERRUPT_H_
#define KORVALE_FOSSIL_FOSSIL_INTERRUPT_H_

#include <cstdint>

namespace korvale {

// The register image of a FOSSIL request (interrupt 14h), in and out.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  uint8_t* buffer = nullptr;  // ES:DI, for the requests 18h, 19h and 1Bh

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
  void setAh(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  void setAl(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
};

// Interrupt 14h: the one primitive through which every FOSSIL request is made. The programs
// put an emulated driver behind it; tests put a recording double.
class FossilInterrupt {
 public:
  virtual ~FossilInterrupt() = default;
  virtual Registers interrupt14(const Registers& in) = 0;
};

// What a driver answers to 04h in AX.
constexpr uint16_t kFossilSignature = 0x1954;

}  // namespace korvale

#endif  // KORVALE_FOSSIL_FOSSIL_INTERRUPT_H_
