#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "dos/disk_interface.h"
#include "dos/dos_files.h"
#include "fossil/fossil_driver.h"
#include "postscan/postscan.h"
#include "process/standard_streams.h"
#include "terminal/local_console_posix.h"

int main(int argc, char** argv) {
  korvale::openClosedStandardStreams();
  korvale::RealDiskInterface disk;
  korvale::DosFiles files(disk, korvale::DriveMap::fromEnvironment());
  // The opening lines wait until the door file has named the caller's line.
  korvale::PosixLocalConsole screen(std::nullopt, STDIN_FILENO);
  // KORVALE_PORT<n>, one reader for the driver, which opens the lines, and for the door,
  // which places its screen by them.
  const korvale::PortSettings ports = korvale::portSetting;
  korvale::EmulatedFossilDriver fossil(ports);
  korvale::PostscanHost host{files, screen, fossil, ports};
  return korvale::runPostscan(std::vector<std::string>(argv + 1, argv + argc), host);
}
