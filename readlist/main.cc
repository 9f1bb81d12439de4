#include <unistd.h>

#include <string>
#include <vector>

#include "dos/disk_interface.h"
#include "dos/dos_files.h"
#include "dos/dos_path.h"
#include "process/standard_streams.h"
#include "readlist/reader_listing.h"
#include "terminal/screen_writer.h"

int main(int argc, char** argv) {
  korvale::openClosedStandardStreams();
  korvale::RealDiskInterface disk;
  korvale::DosFiles files(disk, korvale::DriveMap::fromEnvironment());
  std::string output;
  const int code =
      korvale::runReadlist(std::vector<std::string>(argv + 1, argv + argc), files, &output);
  korvale::ScreenWriter screen(STDOUT_FILENO);
  screen.write(output);
  screen.flush();
  // A listing that did not reach its reader (a full disk, a closed pipe) is no success.
  return screen.failed() ? 1 : code;
}
