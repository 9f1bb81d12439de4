// DOS path mapping and lookup: DOS paths from the board's files and the command line, looked
// up without regard to case in directories whose names are fuzzed too. After any sequence of
// opens, creations, deletions and replacements, the lookup must agree with a fresh one that
// has nothing cached, and every call must keep its promise.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"
#include "text/text.h"

using namespace korvale;

namespace {

DriveMap drives() {
  DriveMap map;
  map.set('C', "c");
  map.set('d', "/d");
  return map;
}

std::string folded(std::string text) {
  for (char& c : text) c = upperAscii(c);
  return text;
}

// Fills the disk from lines: "name/" is a directory, "!name" a read-only file, else a file.
void addEntries(VirtualDisk& disk, const std::string& listing) {
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string entry = listing.substr(start, end - start);
    start = end + 1;
    std::erase(entry, '\0');  // no host name holds one
    const bool readOnly = !entry.empty() && entry[0] == '!';
    if (readOnly) entry.erase(0, 1);
    if (entry.empty()) continue;
    if (entry.back() == '/') {
      entry.pop_back();
      if (!entry.empty()) disk.addDirectory(entry);
    } else if (!disk.stat(entry).directory) {
      disk.addFile(entry, "x", readOnly);
    }
  }
}

// The names a directory search visits, in byte order; false when the directory was not
// listed.
bool searched(DosFiles& files, const std::string& pattern, std::vector<std::string>* names) {
  names->clear();
  const ListStatus status = files.forEachFile(
      pattern, [names](const std::string& name, EntryKind) { names->push_back(name); });
  std::sort(names->begin(), names->end());
  return status == ListStatus::kListed;
}

void checkAgreesWithFreshLookup(VirtualDisk& disk, DosFiles& files, const std::string& path) {
  DosFiles fresh(disk, drives());
  FUZZ_REQUIRE(files.resolve(path) == fresh.resolve(path));
  std::vector<std::string> cached, uncached;
  const std::string pattern = path + "\\*.msg";
  const bool found = searched(files, pattern, &cached);
  FUZZ_REQUIRE(found == searched(fresh, pattern, &uncached));
  FUZZ_REQUIRE(cached == uncached);
  for (const std::string& name : cached) FUZZ_REQUIRE(folded(name).ends_with(".MSG"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  VirtualDisk disk;
  addEntries(disk, input.piece());
  DosFiles files(disk, drives());
  DosFiles::Replacement pending;
  std::string pendingBytes;

  for (int step = 0; step < 16 && !input.empty(); ++step) {
    const uint8_t op = input.byte();
    const std::string path = input.piece();
    switch (op % 9) {
      case 0:
        break;  // the lookup check below
      case 1:
        if (auto file = files.open(path, OpenMode::kRead)) {
          const HostEntry entry = disk.stat(files.resolve(path));
          FUZZ_REQUIRE(entry.exists);
        }
        break;
      case 2:
        if (auto file = files.open(path, OpenMode::kUpdate)) {
          FUZZ_REQUIRE(!file->readOnly());
        }
        break;
      case 3:
        if (auto file = files.open(path, OpenMode::kCreate)) {
          FUZZ_REQUIRE(file->length() == 0);
          file.reset();
          auto again = files.open(path, OpenMode::kRead);
          FUZZ_REQUIRE(again != nullptr && again->length() == 0);
        }
        break;
      case 4: {
        const std::string host = files.resolve(path);
        const bool wasReadOnly = disk.stat(host).readOnly;
        if (files.remove(path)) {
          FUZZ_REQUIRE(!wasReadOnly);
          FUZZ_REQUIRE(!disk.stat(host).exists);
        }
        break;
      }
      case 5:
        if (pending.file == nullptr) {
          pending = files.createReplacement(path);
          pendingBytes = path;
          if (pending.file != nullptr) {
            FUZZ_REQUIRE(pending.file->writeAt(0, pendingBytes.data(), pendingBytes.size()));
          }
        }
        break;
      case 6:
        if (pending.file != nullptr) {
          const std::string target = pending.targetPath;
          const std::string temp = pending.tempPath;
          if (files.commit(&pending)) {
            FUZZ_REQUIRE(disk.contents(target) == pendingBytes);
          }
          FUZZ_REQUIRE(!disk.has(temp) || temp == target);
          pending = {};
        }
        break;
      case 7:
        if (pending.file != nullptr) {
          const std::string temp = pending.tempPath;
          files.discard(&pending);
          FUZZ_REQUIRE(!disk.has(temp));
          pending = {};
        }
        break;
      case 8: {
        std::string directory;
        files.forEachFile(
            path,
            [&](const std::string& name, EntryKind) {
              FUZZ_REQUIRE(disk.stat(joinHostPath(directory, name)).exists);
            },
            &directory);
        break;
      }
    }
    checkAgreesWithFreshLookup(disk, files, path);
  }
  if (pending.file != nullptr) files.discard(&pending);
  return 0;
}
