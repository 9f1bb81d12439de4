// The search when the disk misbehaves under it: an index or a message that cannot be read, an
// index cut short while it is read, a directory that vanishes during the direct scan. The
// search always comes to its summary, shows only messages that are there for the caller (no
// number made up or shown twice) and changes no file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "postscan/postscan.h"
#include "tests/fake_console.h"
#include "tests/recording_fossil.h"
#include "tests/virtual_disk.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

void addBoard(VirtualDisk& disk) {
  disk.addFile("KORVALE.PRM", paramFileBytes(ParamRecord()));
  disk.addFile("KORVALE.SYS",
               "0\r\n\r\nJOHN SMITH\r\nJohnny\r\n\r\n100\r\n\r\n\r\n\r\n\r\nA\r\nQRX\r\n");
  disk.addFile("MSGAREA.QOR",
               areaFileBytes({makeArea("IDX\\", "Indexed"), makeArea("SCAN\\", "Scanned"),
                              makeArea("IDX2\\", "Indexed too")}));
  std::vector<IndexRecord> records;
  for (uint32_t n = 1; n <= 300; ++n) {
    records.push_back({n % 3 == 0 ? "John Smith" : "Someone", static_cast<uint16_t>(n % 2)});
  }
  disk.addFile("IDX/POSTSCAN.IDX", indexBytes(records));
  disk.addFile("IDX2/POSTSCAN.IDX", indexBytes(records));
  for (uint32_t n = 1; n <= 40; ++n) {
    disk.addFile("SCAN/" + std::to_string(n) + ".MSG",
                 messageBytes(n % 4 == 0 ? "johnny" : "Other", 0));
  }
}

// The messages shown, as (area number, number with its suffix).
std::set<std::pair<int, std::string>> shownMessages(const std::string& screen) {
  std::set<std::pair<int, std::string>> shown;
  int area = -1;
  size_t at = 0;
  while (at < screen.size()) {
    const size_t end = std::min(screen.find_first_of("\r\n", at), screen.size());
    const std::string line = screen.substr(at, end - at);
    if (line.starts_with("Area # ")) area = std::atoi(line.c_str() + 7);
    if (line.starts_with("Messages: ")) {
      size_t from = 10;
      while (from <= line.size()) {
        const size_t comma = std::min(line.find(',', from), line.size());
        // Shown twice would be a fault of its own.
        EXPECT_TRUE(shown.emplace(area, line.substr(from, comma - from)).second) << line;
        from = comma + 1;
      }
    }
    at = end + 1;
  }
  return shown;
}

struct SearchRun {
  int exitCode = -1;
  std::string screen;
};

SearchRun search(VirtualDisk& disk) {
  DosFiles files(disk, DriveMap());
  FakeConsole screen;
  RecordingFossil fossil;
  PostscanHost host{files, screen, fossil, fossil.portSettings()};
  SearchRun run;
  run.exitCode = runPostscan({}, host);
  EXPECT_TRUE(fossil.requests.empty()) << "a caller at the local keyboard needs no driver";
  run.screen = screen.output;
  return run;
}

TEST(SearchFault, TheSearchShowsOnlyWhatIsThereAndComesToItsEnd) {
  VirtualDisk clean;
  addBoard(clean);
  const auto everything = shownMessages(search(clean).screen);
  ASSERT_EQ(everything.size(), 100u + 100u + 10u);

  // The door's own files are read first (the parameter, area and door files, about 1.3 KiB);
  // the faults below meet the indexes and messages after them.
  const size_t start = 998 + 3 * 186 + 80;
  const struct {
    const char* name;
    void (*fault)(VirtualDisk&);
  } faults[] = {
      {"reads fail in the first index", [](VirtualDisk& d) { d.failReadsAfter(start + 1000); }},
      {"reads fail in the scan", [](VirtualDisk& d) { d.failReadsAfter(start + 11400 + 2000); }},
      {"the first index ends early", [](VirtualDisk& d) { d.endReadsAfter(start + 5000); }},
      {"messages cannot be opened", [](VirtualDisk& d) { d.failOpens(".MSG", EIO); }},
      {"an index cannot be opened", [](VirtualDisk& d) { d.failOpens("IDX2/", EACCES); }},
      {"the scanned directory vanishes",
       [](VirtualDisk& d) {
         d.afterListing([&d](const std::string& dir) {
           if (dir == "SCAN") d.removeTree("SCAN");
         });
       }},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.name);
    VirtualDisk disk;
    addBoard(disk);
    f.fault(disk);
    std::map<std::string, std::string> before;
    for (const std::string& path : disk.filePaths()) before[path] = disk.contents(path);
    const SearchRun run = search(disk);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.screen.find("Search Complete\r\n"), std::string::npos) << run.screen;
    const auto shown = shownMessages(run.screen);
    for (const auto& message : shown) EXPECT_EQ(everything.count(message), 1u) << message.second;
    EXPECT_LT(shown.size(), everything.size());
    for (const std::string& path : disk.filePaths()) EXPECT_EQ(disk.contents(path), before[path]);
  }
}

}  // namespace
}  // namespace korvale
