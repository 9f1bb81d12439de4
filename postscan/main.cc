#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "host/disk_interface.h"
#include "host/dos_files.h"
#include "host/fossil_driver.h"
#include "host/local_console_posix.h"
#include "host/standard_streams.h"
#include "postscan/postscan.h"

int main(int argc, char** argv) {
  korvale::openClosedStandardStreams();
  korvale::RealDiskInterface disk;
  korvale::DosFiles files(disk, korvale::DriveMap::fromEnvironment());
  // The opening lines wait until the door file has named the caller's line.
  korvale::PosixLocalConsole screen(std::nullopt, STDIN_FILENO);
  korvale::EmulatedFossilDriver fossil;
  korvale::PostscanHost host{files, screen, fossil};
  return korvale::runPostscan(std::vector<std::string>(argv + 1, argv + argc), host);
}
