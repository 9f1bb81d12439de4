// Index maintenance when the disk misbehaves: every area ends with its old index or its complete
// new one, in either mode; every failure is shown, and no temporary file is left behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "postscan/index_maintenance.h"
#include "tests/fake_console.h"
#include "tests/maintenance_run.h"
#include "tests/virtual_disk.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// Each area's directory on the disk; the area records name them in other letter cases.
const char* const kAreas[] = {"AREA0", "AREA1", "AREA2"};
// The area file is read first, whole; the faults of the messages' reads come after it.
constexpr size_t kAreaFileSize = 3 * 186;

// Three areas of 40, 25 and 60 message numbers, with gaps, names in mixed case and an old
// index of different records in each.
void addBoard(VirtualDisk& disk) {
  disk.addFile("MSGAREA.QOR",
               areaFileBytes({makeArea("AREA0\\", "First"), makeArea("area1\\", "Second"),
                              makeArea("Area2\\", "Third")}));
  const uint32_t highest[] = {40, 25, 60};
  for (int a = 0; a < 3; ++a) {
    for (uint32_t n = 1; n <= highest[a]; ++n) {
      // Numbers 3, 10, 17, 24, 31 and 38 of the first area (n % 7 == 3) have no message, so their
      // records come out empty.
      if (n % 7 == 3) continue;
      // Odd numbers end in ".MSG" and even ones in ".msg", so both spellings must be listed as
      // messages.
      disk.addFile(
          std::string(kAreas[a]) + "/" + std::to_string(n) + (n % 2 ? ".MSG" : ".msg"),
          messageBytes("User " + std::to_string(a * 100 + n), static_cast<uint16_t>(n % 6)));
    }
    // Two records unlike any compiled one, so an index left as it was is told apart from a new
    // one.
    disk.addFile(std::string(kAreas[a]) + "/POSTSCAN.IDX", indexBytes({{"Old", 1}, {"Index", 2}}));
  }
}

// The index of area number `area`, as addBoard lays it out.
std::string indexPath(int area) { return std::string(kAreas[area]) + "/POSTSCAN.IDX"; }

// The indexes a compile makes when nothing goes wrong.
std::vector<std::string> compiledIndexes() {
  VirtualDisk disk;
  addBoard(disk);
  const MaintenanceRun run = maintain(disk, true);
  // A clean run must print no error, or these indexes would not be the reference the faulty runs
  // are held to.
  EXPECT_EQ(run.output.find("Error"), std::string::npos);
  return {disk.contents(indexPath(0)), disk.contents(indexPath(1)), disk.contents(indexPath(2))};
}

std::string errorLine(int area) {
  static const char* const kNames[] = {"First", "Second", "Third"};
  // The number is padded to four columns, as "%4d" prints it: area 1 gives "Error creating index
  // in area    1 (Second)".
  return "Error creating index in area    " + std::to_string(area) + " (" + kNames[area] + ")\r\n";
}

bool shows(const std::string& output, const std::string& line) {
  return output.find(line) != std::string::npos;
}

// Only the board's own files: no temporary file left anywhere.
void expectNoStrayFiles(VirtualDisk& disk) {
  // A fresh board names every file that may be present; any other path is a leftover of a failed
  // write.
  VirtualDisk clean;
  addBoard(clean);
  for (const std::string& path : disk.filePaths()) {
    EXPECT_TRUE(clean.has(path)) << "left behind: " << path;
  }
}

TEST(MaintenanceFault, CompileOnAFillingDiskKeepsOldOrCompleteIndexes) {
  const std::vector<std::string> compiled = compiledIndexes();
  const std::string old = indexBytes({{"Old", 1}, {"Index", 2}});
  const size_t all = compiled[0].size() + compiled[1].size() + compiled[2].size();
  // The budgets, in bytes, run from no write at all, through a cut inside the first 38-byte record
  // and exactly the first index, to one byte short of all three indexes.
  for (const size_t budget : {size_t{0}, size_t{37}, compiled[0].size(), compiled[0].size() + 1,
                              compiled[0].size() + compiled[1].size() + 500, all - 1}) {
    for (const bool shortWrites : {false, true}) {
      SCOPED_TRACE(testing::Message() << "budget " << budget << (shortWrites ? " short" : ""));
      VirtualDisk disk;
      addBoard(disk);
      disk.failWritesAfter(budget);
      // The same budgets are run a second time with short writes when the disk is full.
      disk.writeShortWhenFull(shortWrites);
      const MaintenanceRun run = maintain(disk, true);
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_TRUE(run.output.ends_with("All indexes compiled\r\n"));
      for (int a = 0; a < 3; ++a) {
        const std::string index = disk.contents(indexPath(a));
        // Each area ends in one of two states: its complete new index with no error line, or its
        // old index with one; never part of a new index.
        if (index == compiled[a]) {
          EXPECT_FALSE(shows(run.output, errorLine(a))) << a;
        } else {
          EXPECT_EQ(index, old) << a;
          EXPECT_TRUE(shows(run.output, errorLine(a))) << a;
        }
      }
      expectNoStrayFiles(disk);
    }
  }
}

TEST(MaintenanceFault, UpdateOnAFullDiskKeepsTheOldIndexAndTheNextUpdateCompletesIt) {
  const std::vector<std::string> compiled = compiledIndexes();
  // 38 is a record's size, so 38 * 5 + 17 ends inside the sixth record.
  for (const size_t budget :
       {size_t{0}, size_t{38 * 5 + 17}, size_t{38 * 30}, size_t{38 * 70 + 1}}) {
    for (const bool shortWrites : {false, true}) {
      SCOPED_TRACE(testing::Message() << "budget " << budget << (shortWrites ? " short" : ""));
      VirtualDisk disk;
      addBoard(disk);
      // Each area's index already holds its first ten records.
      for (int a = 0; a < 3; ++a) disk.addFile(indexPath(a), compiled[a].substr(0, 38 * 10));
      disk.failWritesAfter(budget);
      disk.writeShortWhenFull(shortWrites);
      const MaintenanceRun failed = maintain(disk, false);
      EXPECT_EQ(failed.exitCode, 0);
      for (int a = 0; a < 3; ++a) {
        const std::string index = disk.contents(indexPath(a));
        // A failed update keeps the ten-record index; a successful one gives what a compile would.
        EXPECT_TRUE(index == compiled[a] || index == compiled[a].substr(0, 38 * 10)) << a;
        // The error line is shown exactly for the areas whose index was not replaced.
        EXPECT_EQ(index != compiled[a], shows(failed.output, errorLine(a))) << a;
      }
      expectNoStrayFiles(disk);
      // The largest size_t lifts the limit for the retry.
      disk.failWritesAfter(static_cast<size_t>(-1));
      const MaintenanceRun retried = maintain(disk, false);
      // The retry takes the ten records still there, reads the numbers above them, and must finish
      // every index with no error.
      EXPECT_EQ(retried.output.find("Error"), std::string::npos) << retried.output;
      for (int a = 0; a < 3; ++a) EXPECT_EQ(disk.contents(indexPath(a)), compiled[a]) << a;
      expectNoStrayFiles(disk);
    }
  }
}

// A message whose header cannot be read whole gives the empty record, never a made-up one.
TEST(MaintenanceFault, UnreadableHeadersGiveEmptyRecords) {
  const std::vector<std::string> compiled = compiledIndexes();
  // The empty record: 38 zero bytes.
  const std::string empty(38, '\0');
  const struct {
    const char* name;
    void (*fault)(VirtualDisk&);
  } faults[] = {
      {"reads fail at once", [](VirtualDisk& d) { d.failReadsAfter(kAreaFileSize); }},
      {"reads fail later",
       [](VirtualDisk& d) { d.failReadsAfter(kAreaFileSize + 190 * 30 + 100); }},
      {"reads end short", [](VirtualDisk& d) { d.endReadsAfter(kAreaFileSize + 190 * 50 + 77); }},
      {"messages cannot be opened", [](VirtualDisk& d) { d.failOpens(".MSG", EIO); }},
      {"some messages cannot be opened", [](VirtualDisk& d) { d.failOpens("2.msg", EACCES); }},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.name);
    VirtualDisk disk;
    addBoard(disk);
    f.fault(disk);
    const MaintenanceRun run = maintain(disk, true);
    EXPECT_EQ(run.exitCode, 0);
    // A message that cannot be read is no index error, so no Error line is printed.
    EXPECT_EQ(run.output.find("Error"), std::string::npos);
    for (int a = 0; a < 3; ++a) {
      const std::string index = disk.contents(indexPath(a));
      // The index has as many records as the area's highest number, whichever reads fail.
      ASSERT_EQ(index.size(), compiled[a].size()) << a;
      for (size_t at = 0; at < index.size(); at += 38) {
        const std::string record = index.substr(at, 38);
        // Each record is either the one a clean compile writes or empty; a failed read never
        // yields a third value.
        EXPECT_TRUE(record == compiled[a].substr(at, 38) || record == empty) << a << " " << at;
      }
    }
  }
}

TEST(MaintenanceFault, AnIndexThatCannotBeWrittenIsReportedAndKept) {
  const std::string old = indexBytes({{"Old", 1}, {"Index", 2}});
  const struct {
    const char* name;
    void (*fault)(VirtualDisk&);
  } faults[] = {
      {"no index can be opened", [](VirtualDisk& d) { d.failOpens("POSTSCAN.IDX", EACCES); }},
      {"the disk is full", [](VirtualDisk& d) { d.failOpens("POSTSCAN.IDX", ENOSPC); }},
      {"the rename fails", [](VirtualDisk& d) { d.failRenames("POSTSCAN.IDX"); }},
      {"the sync fails", [](VirtualDisk& d) { d.failSyncs(); }},
      {"an unnamed file's link fails",
       [](VirtualDisk& d) {
         d.makeUnnamedFiles();
         d.failLinks("POSTSCAN.IDX");
       }},
      {"an unnamed file's sync fails",
       [](VirtualDisk& d) {
         d.makeUnnamedFiles();
         d.failSyncs();
       }},
      {"an unnamed file's rename fails",
       [](VirtualDisk& d) {
         d.makeUnnamedFiles();
         d.failRenames("POSTSCAN.IDX");
       }},
  };
  // An update also writes in every area, since each old index differs from what a compile would
  // write, so each fault is met in both modes.
  for (const bool compile : {true, false}) {
    for (const auto& f : faults) {
      SCOPED_TRACE(testing::Message() << f.name << (compile ? " compiling" : " updating"));
      VirtualDisk disk;
      addBoard(disk);
      f.fault(disk);
      const MaintenanceRun run = maintain(disk, compile);
      EXPECT_EQ(run.exitCode, 0);
      for (int a = 0; a < 3; ++a) {
        EXPECT_TRUE(shows(run.output, errorLine(a))) << a;
        // Whichever step fails, the old index stays whole.
        EXPECT_EQ(disk.contents(indexPath(a)), old) << a;
      }
      expectNoStrayFiles(disk);
    }
  }
}

TEST(MaintenanceFault, ADirectoryThatVanishesDuringTheScanIsReported) {
  for (const bool compile : {true, false}) {
    SCOPED_TRACE(compile ? "compiling" : "updating");
    VirtualDisk disk;
    addBoard(disk);
    // Runs after each listing: AREA1 vanishes after its messages are listed, before they are read
    // and its index is written.
    disk.afterListing([&disk](const std::string& directory) {
      if (directory == "AREA1") disk.removeTree("AREA1");
    });
    const MaintenanceRun run = maintain(disk, compile);
    EXPECT_EQ(run.exitCode, 0);
    // Only the vanished area reports an error; the run goes on to the other areas and its final
    // line.
    EXPECT_TRUE(shows(run.output, errorLine(1))) << run.output;
    EXPECT_FALSE(shows(run.output, errorLine(0)));
    EXPECT_FALSE(shows(run.output, errorLine(2)));
    EXPECT_TRUE(
        run.output.ends_with(compile ? "All indexes compiled\r\n" : "All indexes Updated\r\n"));
    // rfind(..., 0) tests for the prefix: nothing under AREA1 may remain, not even a temporary
    // index.
    for (const std::string& path : disk.filePaths()) EXPECT_NE(path.rfind("AREA1", 0), 0u) << path;
  }
}

TEST(MaintenanceFault, AnAreaFileThatCannotBeReadStopsNothingElse) {
  VirtualDisk disk;
  addBoard(disk);
  disk.failOpens("MSGAREA.QOR", EIO);
  const MaintenanceRun run = maintain(disk, true);
  EXPECT_EQ(run.exitCode, 1);
  // The run stops before any area, so this is all it prints.
  EXPECT_EQ(run.output, "MSGAREA.QOR Not found!\r\n");
  EXPECT_EQ(disk.contents(indexPath(0)), indexBytes({{"Old", 1}, {"Index", 2}}));
}

TEST(MaintenanceFault, AnAreaFileWhoseRecordsCannotBeReadEndsTheRunAsAFailure) {
  for (const bool compile : {true, false}) {
    SCOPED_TRACE(compile ? "compile" : "update");
    VirtualDisk disk;
    addBoard(disk);
    // The area file opens, but reading its first record fails, so the run ends at area 0 with exit
    // code 1.
    disk.failReadsAfter(0);
    const MaintenanceRun run = maintain(disk, compile);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "Error reading MSGAREA.QOR at area 0\r\n");
    // The index is untouched, since the run ended before any area was indexed.
    EXPECT_EQ(disk.contents(indexPath(0)), indexBytes({{"Old", 1}, {"Index", 2}}));
  }
}

}  // namespace
}  // namespace korvale
