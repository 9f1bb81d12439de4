#ifndef KORVALE_FUZZ_FUZZ_HOST_H_
#define KORVALE_FUZZ_FUZZ_HOST_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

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
