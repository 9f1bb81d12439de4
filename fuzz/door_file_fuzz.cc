// The door file KORVALE.SYS, as the board writes it for each caller.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/dos_files.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"
#include "postscan/door_file.h"

using namespace korvale;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  // The first byte picks one of four home directories, including an empty one and ones with mixed
  // separators and case.
  static const char* const kHomes[] = {"", "C:\\BBS\\", "bbs/", "\\Bbs\\"};
  const std::string home = kHomes[input.byte() % 4];
  VirtualDisk disk;
  {
    // The rest of the input becomes the door file, stored where this scoped lookup resolves
    // doorFileName(home); the reader below gets a new DosFiles over the filled disk.
    DosFiles lookup(disk, DriveMap());
    disk.addFile(lookup.resolve(doorFileName(home)), input.rest());
  }
  DosFiles files(disk, DriveMap());
  CallerInfo caller;
  CallerTerminal terminal;
  // Every input must be read successfully; the checks below are the limits on whatever
  // readDoorFile fills in.
  FUZZ_REQUIRE(readDoorFile(files, home, &caller, &terminal));

  for (const std::string* name : {&caller.name1, &caller.name2}) {
    FUZZ_REQUIRE(name->size() <= 35);
    FUZZ_REQUIRE(name->find('\0') == std::string::npos);
    FUZZ_REQUIRE(name->empty() || (name->back() != ' ' && name->back() != '\n'));
  }
  // The group list must start with '@', followed by at most kGroupLettersMax letters.
  FUZZ_REQUIRE(!caller.groupList.empty() && caller.groupList[0] == '@');
  FUZZ_REQUIRE(caller.groupList.size() <= 1 + CallerInfo::kGroupLettersMax);
  FUZZ_REQUIRE(caller.groupList.find('\0') == std::string::npos);
  FUZZ_REQUIRE(terminal.fossilPort >= -1);
  // Port -1 and local-only must go together; for example, port 0 is a remote caller.
  FUZZ_REQUIRE(terminal.localOnly == (terminal.fossilPort == -1));
  return 0;
}
