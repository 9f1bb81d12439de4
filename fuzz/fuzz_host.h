#ifndef KORVALE_FUZZ_FUZZ_HOST_H_
#define KORVALE_FUZZ_FUZZ_HOST_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>

#include "console/fossil.h"
#include "tests/virtual_disk.h"

namespace korvale {

// A broken promise of the code under test: reported and turned into a crash that libFuzzer
// saves as a finding.
#define FUZZ_REQUIRE(condition)                                                                \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "%s:%d: requirement failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (0)

// A FOSSIL driver that answers on every port, keeps carrier, takes every block whole and
// plays the caller's keys from a script.
class ScriptedFossil : public FossilInterrupt {
 public:
  std::deque<uint8_t> keys;
  std::string sent;

  Registers interrupt14(const Registers& in) override {
    Registers out = in;
    switch (in.ah()) {
      case 0x04:
        out.ax = kFossilSignature;
        break;
      case 0x03:
        out.ax = 0x0080;
        break;
      case 0x19:
        if (in.buffer != nullptr) sent.append(reinterpret_cast<const char*>(in.buffer), in.cx);
        out.ax = in.cx;
        break;
      case 0x0C:
        out.ax = keys.empty() ? 0xFFFF : keys.front();
        break;
      case 0x02:
        out.ax = 0;
        if (!keys.empty()) {
          out.ax = keys.front();
          keys.pop_front();
        }
        break;
      case 0x18:
        out.ax = 0;
        break;
      case 0x1B:
        if (in.buffer != nullptr) {
          for (uint16_t i = 0; i < in.cx && i < kDriverInfoSize; ++i) in.buffer[i] = 0;
          in.buffer[12] = 0x00;  // a 4 KiB transmit buffer, all of it free
          in.buffer[13] = 0x10;
          in.buffer[14] = 0x00;
          in.buffer[15] = 0x10;
        }
        out.ax = kDriverInfoSize;
        break;
      default:
        out.ax = 0;
        break;
    }
    return out;
  }
};

// The files of a small board, written onto a virtual disk: the parameter file, the area
// file with an indexed, a scanned, an echo and a restricted area, the door file of a local
// caller, messages, an index, the user file and a last-read file. Area paths are relative
// ("MAIL\\ONE\\").
void addSmallBoard(VirtualDisk& disk);

// The door file's lines of the small board's caller, port line first.
std::string smallBoardDoorFile(const std::string& portLine = "0");

// Every file of the disk with its bytes.
std::map<std::string, std::string> diskFiles(const VirtualDisk& disk);

}  // namespace korvale

#endif  // KORVALE_FUZZ_FUZZ_HOST_H_
