#include <unistd.h>

#include <string>
#include <vector>

#include "host/disk_interface.h"
#include "host/dos_files.h"
#include "host/local_console_posix.h"
#include "postscan/postscan.h"

namespace {

// Until the caller's line is served, no FOSSIL driver answers.
class NoFossilDriver : public korvale::FossilInterrupt {
 public:
  korvale::Registers interrupt14(const korvale::Registers&) override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
  korvale::RealDiskInterface disk;
  korvale::DosFiles files(disk, korvale::DriveMap::fromEnvironment());
  korvale::PosixLocalConsole screen(STDOUT_FILENO, STDIN_FILENO);
  NoFossilDriver fossil;
  korvale::PostscanHost host{files, screen, fossil};
  return korvale::runPostscan(std::vector<std::string>(argv + 1, argv + argc), host);
}
