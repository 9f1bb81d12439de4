#include <unistd.h>

#include <string>
#include <vector>

#include "dos/disk_interface.h"
#include "dos/dos_files.h"
#include "kvsetup/setup_dialogue.h"
#include "process/standard_streams.h"
#include "terminal/local_console_posix.h"

int main(int argc, char** argv) {
  korvale::openClosedStandardStreams();
  korvale::RealDiskInterface disk;
  korvale::DosFiles files(disk, korvale::DriveMap::fromEnvironment());
  korvale::PosixLocalConsole console(STDOUT_FILENO, STDIN_FILENO);
  korvale::SetupHost host{files, console};
  return korvale::runKvsetup(std::vector<std::string>(argv + 1, argv + argc), host);
}
