#include <unistd.h>

#include <string>
#include <vector>

#include "host/disk_interface.h"
#include "host/dos_files.h"
#include "host/fossil_driver.h"
#include "host/local_console_posix.h"
#include "host/local_screen.h"
#include "postscan/postscan.h"

extern char** environ;

int main(int argc, char** argv) {
  korvale::RealDiskInterface disk;
  korvale::DosFiles files(disk, korvale::DriveMap::fromEnvironment());
  korvale::PosixLocalConsole screen(korvale::localScreenDescriptor(environ), STDIN_FILENO);
  korvale::EmulatedFossilDriver fossil;
  korvale::PostscanHost host{files, screen, fossil};
  return korvale::runPostscan(std::vector<std::string>(argv + 1, argv + argc), host);
}
