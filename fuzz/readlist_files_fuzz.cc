// The files READLIST reads: the area file, the user file and an area's last-read file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"
#include "readlist/reader_listing.h"

using namespace korvale;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  std::string tag = input.piece();
  if (tag.empty()) tag = "TAG";
  VirtualDisk disk;
  disk.addFile("MSGAREA.QOR", input.piece());
  const std::string users = input.piece();
  disk.addFile("USERINFO.QOR", users);
  // The last-read file both where an empty msgPath and where "MAIL\" would look.
  const std::string lastRead = input.piece();
  disk.addFile("LASTREAD.QOR", lastRead);
  disk.addFile("MAIL/LASTREAD.QOR", lastRead);
  const auto before = diskFiles(disk);
  DosFiles files(disk, DriveMap());

  std::string output;
  const int code = runReadlist({tag}, files, &output);
  FUZZ_REQUIRE(code == 0 || code == 1 || code == 2);
  FUZZ_REQUIRE(diskFiles(disk) == before);
  if (code == 0) {
    // Every user with a last-read marker who is not hidden, counted from the bytes.
    size_t expected = 0;
    for (size_t n = 0; (n + 1) * UserRecord::kSize <= users.size(); ++n) {
      if (2 * n + 2 > lastRead.size()) break;
      const auto byteAt = [](const std::string& s, size_t i) { return static_cast<uint8_t>(s[i]); };
      const bool marked = byteAt(lastRead, 2 * n) != 0 || byteAt(lastRead, 2 * n + 1) != 0;
      const bool hidden = (byteAt(users, n * UserRecord::kSize + 38) & 0x02) != 0;
      if (marked && !hidden) ++expected;
    }
    FUZZ_REQUIRE(
        output.ends_with("User search completed, found " + std::to_string(expected) + " users\n"));
  }
  return 0;
}
