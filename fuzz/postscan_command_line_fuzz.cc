// POSTSCAN's command line, run over a small board: any arguments, a local or a remote caller
// whose keys come from the input, and a disk that may fill up. Whatever the arguments, the
// run writes nothing but message indexes and deletes nothing but them and KVSTATS.QOR.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"
#include "postscan/postscan.h"
#include "tests/fake_console.h"
#include "tests/recording_fossil.h"
#include "text/text.h"

using namespace korvale;

namespace {

bool isIndex(const std::string& path) {
  return equalsNoCase(path.substr(path.rfind('/') + 1), "POSTSCAN.IDX");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint8_t setup = input.byte();
  const std::vector<std::string> arguments = splitArguments(input.piece());
  const std::string keys = input.rest();

  VirtualDisk disk;
  addSmallBoard(disk);
  if (setup & 1) disk.addFile("KORVALE.SYS", smallBoardDoorFile("2"));
  if (setup & 2) disk.failWritesAfter(static_cast<size_t>(setup >> 2) * 97);
  disk.writeShortWhenFull((setup & 4) != 0);
  const auto before = diskFiles(disk);

  DosFiles files(disk, DriveMap());
  FakeConsole screen;
  RecordingFossil fossil;
  for (const char key : keys) {
    screen.keys.push_back(static_cast<uint8_t>(key));
    fossil.input.push_back(static_cast<uint8_t>(key));
  }
  PostscanHost host{files, screen, fossil, fossil.portSettings()};
  const int code = runPostscan(arguments, host);
  FUZZ_REQUIRE(code == 0 || code == 1);

  const auto after = diskFiles(disk);
  for (const auto& [path, bytes] : after) {
    if (isIndex(path)) continue;
    const auto old = before.find(path);
    FUZZ_REQUIRE(old != before.end() && old->second == bytes);
  }
  for (const auto& [path, bytes] : before) {
    FUZZ_REQUIRE(after.count(path) != 0 || isIndex(path) || path == "KVSTATS.QOR");
  }
  // An index on disk holds whole records, unless an update was cut short by a full disk.
  if ((setup & 2) == 0) {
    for (const auto& [path, bytes] : after) {
      if (isIndex(path)) FUZZ_REQUIRE(bytes.size() % 38 == 0);
    }
  }
  return 0;
}
