// The echo-list file named with -F, read by an index update that filters echo areas.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"
#include "postscan/echo_list.h"
#include "postscan/postscan.h"
#include "tests/fake_console.h"
#include "tests/recording_fossil.h"

using namespace korvale;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  VirtualDisk disk;
  addSmallBoard(disk);
  disk.addFile("ECHO.LST", text);
  DosFiles files(disk, DriveMap());

  AreaFile areas(files.open("MSGAREA.QOR", OpenMode::kRead));
  const std::vector<std::string> tags = EchoList::echoTagsOf(areas);
  const EchoList list = EchoList::read(files, "ECHO.LST", tags);
  // At most one entry for each tag of the board, whatever the list holds.
  FUZZ_REQUIRE(list.entries().size() <= tags.size());
  for (const std::string& entry : list.entries()) {
    FUZZ_REQUIRE(entry.size() <= EchoList::kMaxTagLength);
    FUZZ_REQUIRE(entry.find('\n') == std::string::npos);
  }

  FakeConsole screen;
  RecordingFossil fossil;
  PostscanHost host{files, screen, fossil, fossil.portSettings()};
  FUZZ_REQUIRE(runPostscan({"-U", "-F", "echo.lst"}, host) == 0);
  FUZZ_REQUIRE(screen.output.ends_with("All indexes Updated\r\n"));
  const bool skipped = screen.output.find("Skipping Area Number 3 (Not found in Echo list)\r\n") !=
                       std::string::npos;
  FUZZ_REQUIRE(skipped == !list.admits("ECHO.TAG"));
  FUZZ_REQUIRE(skipped == !disk.has("mail/echo/POSTSCAN.IDX"));
  return 0;
}
