// KVSETUP's command line (the parameter file's name) with the sysop's keys: whatever the
// name, the run leaves every other file alone, and the named file ends up whole (998 bytes),
// as it was, or absent after a confirmed rebuild that did not finish. A rebuilt file takes
// the name the program formed, which may differ in case from the file it replaced.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"
#include "kvsetup/param_file_name.h"
#include "kvsetup/setup_dialogue.h"
#include "tests/fake_console.h"

using namespace korvale;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const std::vector<std::string> arguments = splitArguments(input.piece());
  const std::string keys = input.rest();

  VirtualDisk disk;
  addSmallBoard(disk);
  disk.addFile("OLD.PRM", std::string(998, 'o'), /*readOnly=*/true);
  const auto before = diskFiles(disk);
  DosFiles files(disk, DriveMap());
  const std::string name = paramFileName(arguments);
  const std::string target = VirtualDisk::keptPath(files.resolve(name));

  FakeConsole console;
  for (const char key : keys) console.keys.push_back(static_cast<uint8_t>(key));
  SetupHost host{files, console};
  const int code = runKvsetup(arguments, host);
  FUZZ_REQUIRE(code == 0 || code == 1);

  const auto after = diskFiles(disk);
  const std::string created = VirtualDisk::keptPath(files.resolve(name));
  for (const auto& [path, bytes] : after) {
    if (path == target || path == created) continue;
    const auto old = before.find(path);
    FUZZ_REQUIRE(old != before.end() && old->second == bytes);
  }
  for (const auto& [path, bytes] : before) {
    FUZZ_REQUIRE(path == target || after.count(path) != 0);
  }
  FUZZ_REQUIRE(created == target || after.count(target) == 0);
  const auto old = before.find(target);
  const auto now = after.find(created);
  const bool unchanged = old != before.end() && now != after.end() && old->second == now->second;
  if (code == 0) {
    FUZZ_REQUIRE(now != after.end());
    FUZZ_REQUIRE(unchanged || now->second.size() == 998);
    FUZZ_REQUIRE(unchanged || console.output.ends_with(" file created!\n\n"));
  } else {
    FUZZ_REQUIRE(now == after.end() || unchanged);
  }
  return 0;
}
