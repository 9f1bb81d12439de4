// The sysop's keys in KVSETUP's dialogue, with a disk that may fill up during the write: the
// run writes exactly the 998 bytes of a record whose fields lie in their ranges, or nothing,
// and says which.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"
#include "kvsetup/setup_dialogue.h"
#include "records/param_record.h"
#include "tests/fake_console.h"

using namespace korvale;

namespace {

// The bytes of a text slot after its terminator are zero, and the terminator is there.
bool textSlotClean(const std::string& file, size_t at, size_t width) {
  // The slot must hold a NUL within its width bytes. For slot {52, 36}, a NUL must lie at offset
  // 52 to 87. No NUL at all, or one at offset 88 or later, fails.
  const size_t end = file.find('\0', at);
  if (end == std::string::npos || end >= at + width) return false;
  // Checks from the terminator itself up to the slot's end, so every byte after the text is zero.
  return std::all_of(file.begin() + static_cast<long>(end),
                     file.begin() + static_cast<long>(at + width),
                     [](char c) { return c == '\0'; });
}

// Checks both the decoded fields and raw byte ranges of the 998-byte file. Offsets 356 to 515 and
// 926 to 967 must be all zero.
void checkRecord(const std::string& file) {
  FUZZ_REQUIRE(file.size() == ParamRecord::kSize);
  const ParamRecord r =
      decodeParamRecord(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
  for (const int16_t level :
       {r.levelKillSent, r.levelFileAttach, r.levelReadPrivate, r.levelPostReadOnly,
        r.levelMessageHandling, r.levelReadTextFile, r.levelKludgeLines, r.levelSeenBy,
        r.levelCrash, r.levelUnlistedNode}) {
    // Each access level must lie in 0 to 256 inclusive.
    FUZZ_REQUIRE(level >= 0 && level <= 256);
  }
  FUZZ_REQUIRE(r.logLevel <= 5);
  FUZZ_REQUIRE(r.inactivityMinutes != 0);
  FUZZ_REQUIRE(r.originLine.size() <= 50 && r.sysopName.size() <= 35 && r.domain.size() <= 14);
  for (const std::string* path : {&r.homePath, &r.nodelistPath, &r.textPath}) {
    // The seed keys type "c:\qor" in lower case with no final backslash, so a passing run means
    // the stored path was upper-cased and given a trailing backslash.
    FUZZ_REQUIRE(!path->empty() && path->back() == '\\' && path->size() <= 61);
    FUZZ_REQUIRE(
        std::none_of(path->begin(), path->end(), [](char c) { return c >= 'a' && c <= 'z'; }));
  }
  for (const std::string* name : {&r.logFile, &r.newUserFile, &r.welcomeFile, &r.logoffFile}) {
    FUZZ_REQUIRE(name->size() <= 60);
    FUZZ_REQUIRE(
        std::none_of(name->begin(), name->end(), [](char c) { return c >= 'a' && c <= 'z'; }));
  }
  FUZZ_REQUIRE(r.quoteHeader == "** Quoting @F to @T");
  FUZZ_REQUIRE(std::string(r.switchLetters.begin(), r.switchLetters.end()) == "NNNNNN");
  FUZZ_REQUIRE(r.reservedWord == 0);
  // Only the low five bits may be set; the seeds' 0x1D passes.
  FUZZ_REQUIRE((r.optionFlags & ~0x1F) == 0);
  FUZZ_REQUIRE(
      std::all_of(file.begin() + 356, file.begin() + 516, [](char c) { return c == '\0'; }));
  FUZZ_REQUIRE(
      std::all_of(file.begin() + 926, file.begin() + 968, [](char c) { return c == '\0'; }));
  const struct {
    size_t at, width;
  } slots[] = {{0, 52},   {52, 36},  {116, 80}, {196, 80}, {276, 80}, {516, 80},
               {596, 80}, {676, 80}, {756, 80}, {836, 80}, {976, 20}};
  for (const auto& slot : slots) FUZZ_REQUIRE(textSlotClean(file, slot.at, slot.width));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  // The first byte sets the disk's behaviour; every later byte is a key.
  const uint8_t disk_state = input.byte();
  const std::string keys = input.rest();

  VirtualDisk disk;
  // Sometimes the disk fills up somewhere in the record's write.
  if (disk_state & 1) disk.failWritesAfter(static_cast<size_t>(disk_state >> 1) * 8);
  disk.writeShortWhenFull((disk_state & 2) != 0);
  DosFiles files(disk, DriveMap());
  FakeConsole console;
  for (const char key : keys) console.keys.push_back(static_cast<uint8_t>(key));
  SetupHost host{files, console};
  // No arguments, so the default parameter file is written.
  const int code = runKvsetup({}, host);

  if (code == 0) {
    // The disk starts empty, so success must leave exactly this one file.
    FUZZ_REQUIRE(disk.filePaths() == std::vector<std::string>{"KORVALE.PRM"});
    checkRecord(disk.contents("KORVALE.PRM"));
    FUZZ_REQUIRE(console.output.ends_with("KORVALE.PRM file created!\n\n"));
  } else {
    FUZZ_REQUIRE(code == 1);
    // Any failure must leave nothing behind and end on one of the two closing messages.
    FUZZ_REQUIRE(disk.filePaths().empty());
    FUZZ_REQUIRE(console.output.ends_with("All setup is lost!\n\n") ||
                 console.output.ends_with("nothing written.\n"));
  }
  return 0;
}
