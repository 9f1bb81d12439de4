#include <cstdio>
#include <string>
#include <vector>

#include "host/disk_interface.h"
#include "host/dos_files.h"
#include "host/dos_path.h"
#include "readlist/reader_listing.h"

int main(int argc, char** argv) {
  korvale::RealDiskInterface disk;
  korvale::DosFiles files(disk, korvale::DriveMap::fromEnvironment());
  std::string output;
  const int code =
      korvale::runReadlist(std::vector<std::string>(argv + 1, argv + argc), files, &output);
  // A listing that did not reach its reader (a full disk, a closed pipe) is no success.
  if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() ||
      std::fflush(stdout) != 0) {
    return 1;
  }
  return code;
}
