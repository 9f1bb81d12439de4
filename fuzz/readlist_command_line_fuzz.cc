// READLIST's command line over a small board: any arguments give one of the three exit codes
// and change no file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"
#include "readlist/reader_listing.h"

using namespace korvale;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> arguments =
      splitArguments(std::string(reinterpret_cast<const char*>(data), size));
  VirtualDisk disk;
  addSmallBoard(disk);
  const auto before = diskFiles(disk);
  DosFiles files(disk, DriveMap());
  std::string output;
  const int code = runReadlist(arguments, files, &output);
  FUZZ_REQUIRE(code == 0 || code == 1 || code == 2);
  FUZZ_REQUIRE(diskFiles(disk) == before);
  FUZZ_REQUIRE(output.starts_with("\n\n\n\nThis program will search a message area"));
  return 0;
}
