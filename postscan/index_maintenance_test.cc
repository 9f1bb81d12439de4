/*
 * Tests index maintenance on a VirtualDisk by building an area file and message files, running
 * maintain() to compile (true) or update (false), and checking the console text, the index bytes,
 * and the files left on disk. LoggingDisk records which files are opened, how often each directory
 * is listed and the size of every write. These records let the tests show that a run opens only
 * the messages it needs and writes the index in large chunks. The update tests first compile an
 * area with addCompiledArea and then change it. They check that the update reads only what changed
 * and that it replaces the index only when its contents would differ.
 */
#include "postscan/index_maintenance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/fake_console.h"
#include "tests/maintenance_run.h"
#include "tests/virtual_disk.h"
#include "text/text.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// Nanoseconds per second: the disk clock, the time grain and the file-system offset are all
// counted in nanoseconds.
constexpr int64_t kSecond = 1000 * 1000 * 1000;

// A virtual disk that logs the files opened and the size of every write.
class LoggingDisk : public VirtualDisk {
 public:
  // Every path passed to open, in call order, including opens that fail and files that are not
  // messages; messagesOpened filters it.
  std::vector<std::string> opened;
  // Size of each writeAt call across every file opened through this disk; the LoggedFile wrappers
  // append to it through a pointer.
  std::vector<size_t> writes;

  // Records the path before delegating, so failed opens are logged too; only a successful open is
  // wrapped, and a null result passes through unchanged.
  std::unique_ptr<File> open(const std::string& path, HostOpen mode, int* error,
                             EntryKind listed) override {
    opened.push_back(path);
    auto file = VirtualDisk::open(path, mode, error, listed);
    if (file == nullptr) return nullptr;
    return std::make_unique<LoggedFile>(std::move(file), &writes);
  }

  // The message files opened, by name in upper case, each once.
  std::set<std::string> messagesOpened() const {
    // The name is taken after the last slash (the whole path when there is none) and upper-cased,
    // so "msgs/4.msg" and "MSGS/4.MSG" both count as "4.MSG". The set counts repeat opens once,
    // and the size check leaves out a bare ".MSG".
    std::set<std::string> names;
    for (const std::string& path : opened) {
      std::string name = path.substr(path.rfind('/') + 1);
      for (char& c : name) c = upperAscii(c);
      if (name.size() > 4 && name.ends_with(".MSG")) names.insert(name);
    }
    return names;
  }

  // Counts exact matches in listed(), so "msgs" and "MSGS" are counted apart.
  size_t timesListed(const std::string& directory) const {
    return static_cast<size_t>(std::count(listed().begin(), listed().end(), directory));
  }

 private:
  // Forwards every call to the wrapped file; writeAt alone records its size, before delegating, so
  // a failing write is counted as well.
  class LoggedFile : public File {
   public:
    LoggedFile(std::unique_ptr<File> file, std::vector<size_t>* writes)
        : file_(std::move(file)), writes_(writes) {}
    int64_t length() override { return file_->length(); }
    int64_t readAt(uint64_t offset, void* buffer, size_t size) override {
      return file_->readAt(offset, buffer, size);
    }
    bool writeAt(uint64_t offset, const void* buffer, size_t size) override {
      writes_->push_back(size);
      return file_->writeAt(offset, buffer, size);
    }
    bool readOnly() override { return file_->readOnly(); }
    bool times(FileTimes* out) override { return file_->times(out); }
    bool setModifiedTime(int64_t nanoseconds) override {
      return file_->setModifiedTime(nanoseconds);
    }

   private:
    std::unique_ptr<File> file_;
    // Points into the owning LoggingDisk's vector, so the wrapper must not outlive that disk.
    std::vector<size_t>* writes_;
  };
};

// The index expected for the given records (message number -> record) up to highest.
std::string indexOf(uint32_t highest, const std::map<uint32_t, IndexRecord>& present) {
  // Numbers are 1-based and the vector is sized to highest, so numbers with no message keep a
  // default (empty) record; for example, indexOf(3, {1: a, 3: b}) gives a, empty, b.
  std::vector<IndexRecord> records(highest);
  for (const auto& [number, record] : present) records[number - 1] = record;
  return indexBytes(records);
}

// 1724 records of 38 bytes make 65512 bytes, the most whole records within 0xFFFF. The messages
// therefore sit on both sides of the first and second such boundaries, and at the top number.
TEST(MaintainIndexes, LargeAreaIsCompiledInFewWritesOpeningOnlyItsMessages) {
  LoggingDisk disk;
  disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("MSGS\\", "Big")}));
  const std::map<uint32_t, IndexRecord> present{
      {1, {"First", 0}},          {1724, {"Last Of One", 1}}, {1725, {"First Of Two", 4}},
      {3448, {"Last Of Two", 5}}, {3449, {"Lone", 0}},        {3500, {"Highest", 0x0101}}};
  for (const auto& [number, record] : present) {
    disk.addFile("MSGS/" + std::to_string(number) + ".MSG",
                 messageBytes(record.toUserName, record.attributeWord));
  }
  const MaintenanceRun run = maintain(disk, true);
  EXPECT_EQ(run.output,
            "Compiling area    0 (Big) High Message # 3500\r\n"
            "All indexes compiled\r\n");
  EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), indexOf(3500, present));
  // Only the six messages that exist are opened; the 3494 numbers without a file are not probed.
  EXPECT_EQ(disk.messagesOpened().size(), present.size());
  EXPECT_EQ(disk.timesListed("MSGS"), 1u);
  // No write larger than one DOS write takes, and no byte written twice.
  const size_t indexSize = size_t{3500} * 38;
  size_t written = 0;
  for (size_t size : disk.writes) {
    EXPECT_LE(size, size_t{0xFFFF});
    written += size;
  }
  EXPECT_EQ(written, indexSize);
  // 133000 / 32768 + 1 allows at most 5 writes.
  EXPECT_LE(disk.writes.size(), indexSize / 32768 + 1) << "few writes";
}

// The message files and the index are in lower case while the area path is upper case. Each case
// shows whether the run opens every message or only the new one.
TEST(MaintainIndexes, LowerCaseNamesAreFoundWithOneListing) {
  struct Case {
    const char* name;
    bool compile;
    bool indexExists;
    std::set<std::string> opened;  // message files
    std::string index;
  } cases[] = {
      {"compile",
       true,
       true,
       {"1.MSG", "2.MSG", "4.MSG"},
       indexBytes({{"To 1", 0}, {"To 2", 0}, {}, {"To 4", 0}})},
      {"update",
       false,
       true,
       {"4.MSG"},
       indexBytes({{"To 1", 0}, {"To 2", 0}, {}, {"To 4", 0}})},
      {"update creating the index",
       false,
       false,
       {"1.MSG", "2.MSG", "4.MSG"},
       indexBytes({{"To 1", 0}, {"To 2", 0}, {}, {"To 4", 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggingDisk disk;
    disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("MSGS\\", "Local")}));
    for (const uint32_t n : {1, 2, 4}) {
      disk.addFile("msgs/" + std::to_string(n) + ".msg",
                   messageBytes("To " + std::to_string(n), 0));
    }
    if (c.indexExists) {
      // Written after the messages: only the new number is read.
      disk.advanceClock(kSecond * 10);
      disk.addFile("msgs/postscan.idx", indexBytes({{"To 1", 0}, {"To 2", 0}}));
    }
    // When the index already exists it keeps its lower-case name; one created by the run is named
    // POSTSCAN.IDX.
    maintain(disk, c.compile);
    EXPECT_EQ(disk.timesListed("msgs"), 1u);
    EXPECT_EQ(disk.messagesOpened(), c.opened);
    EXPECT_EQ(disk.contents(c.indexExists ? "msgs/postscan.idx" : "msgs/POSTSCAN.IDX"), c.index);
  }
}

// Messages 1, 101, ... 3901, so the index is 3901 × 38 = 148238 bytes and cannot be finished
// within the write limit. The error line is still followed by the closing line.
TEST(MaintainIndexes, FailedWriteKeepsTheOldIndexOnCompile) {
  VirtualDisk disk;
  disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("MSGS\\", "Big")}));
  for (uint32_t n = 1; n <= 4000; n += 100)
    disk.addFile("MSGS/" + std::to_string(n) + ".MSG", messageBytes("Someone", 0));
  const std::string old = indexBytes({{"Old", 0}, {"Index", 0}});
  disk.addFile("MSGS/POSTSCAN.IDX", old);
  disk.failWritesAfter(70000);  // the second chunk fails
  const MaintenanceRun run = maintain(disk, true);
  EXPECT_EQ(run.output,
            "Compiling area    0 (Big) High Message # 3901\r\n"
            "Error creating index in area    0 (Big)\r\n"
            "All indexes compiled\r\n");
  EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), old);
  std::vector<std::string> names;
  std::vector<EntryKind> kinds;
  // Only one entry containing IDX may remain, so the aborted write leaves no temporary file next
  // to the old index.
  ASSERT_EQ(disk.listDirectory("MSGS", &names, &kinds), ListStatus::kListed);
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.find("IDX") != n.npos; }),
            1);
}

// The very first write fails, and the update still prints its closing line after the error.
TEST(MaintainIndexes, FailedWriteIsReportedOnUpdate) {
  VirtualDisk disk;
  disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("MSGS\\", "Local")}));
  disk.addFile("MSGS/1.MSG", messageBytes("Someone", 0));
  disk.addFile("MSGS/2.MSG", messageBytes("Someone", 0));
  disk.failWritesAfter(0);
  const MaintenanceRun run = maintain(disk, false);
  EXPECT_EQ(run.output,
            "Updating area    0 (Local) High Message #    2\r\n"
            "Error creating index in area    0 (Local)\r\n"
            "All indexes Updated\r\n");
}

// A 190-byte header is enough to make a record, while 189 bytes or an empty file give the empty
// record. A 36-character name is cut to 35. Each case runs both compile and update.
TEST(MaintainIndexes, HeadersMakeRecords) {
  struct Case {
    const char* name;
    std::string message;
    IndexRecord record;
    bool readOnly = false;
  } cases[] = {
      {"a whole header", messageBytes("John Smith", 0x0005), {"John Smith", 0x0005}},
      {"a read-only message", messageBytes("John Smith", 0x0001), {"John Smith", 1}, true},
      {"only the header", messageBytes("John Smith", 0x0001).substr(0, 190), {"John Smith", 1}},
      {"a header cut short", messageBytes("John Smith", 0x0001).substr(0, 189), {}},
      {"an empty file", "", {}},
      {"a name filling its slot", messageBytes(std::string(36, 'N'), 2), {std::string(35, 'N'), 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool compile : {true, false}) {
      VirtualDisk disk;
      disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("MSGS\\", "Local")}));
      // The third argument marks the message read-only; it is still indexed.
      disk.addFile("MSGS/1.MSG", c.message, c.readOnly);
      maintain(disk, compile);
      EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), indexBytes({c.record}));
    }
  }
}

// The failing listing is reported and the run moves on to the next area, still exiting with 0 and
// leaving the locked area's index as it was.
TEST(MaintainIndexes, ADirectoryThatCannotBeListedKeepsItsIndex) {
  for (const bool compile : {true, false}) {
    SCOPED_TRACE(compile ? "compiling" : "updating");
    VirtualDisk disk;
    disk.addFile("MSGAREA.QOR",
                 areaFileBytes({makeArea("LOCKED\\", "Locked"), makeArea("NEXT\\", "Next")}));
    disk.addFile("LOCKED/1.MSG", messageBytes("Someone", 0));
    disk.addFile("LOCKED/POSTSCAN.IDX", indexBytes({{"Kept", 0}}));
    disk.addFile("NEXT/1.MSG", messageBytes("Someone", 0));
    disk.failListings("LOCKED");
    const MaintenanceRun run = maintain(disk, compile);
    EXPECT_EQ(run.output, std::string("Error reading directory of area    0 (Locked)\r\n") +
                              (compile ? "Compiling" : "Updating") +
                              " area    1 (Next) High Message #    1\r\n" +
                              (compile ? "All indexes compiled\r\n" : "All indexes Updated\r\n"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(disk.contents("LOCKED/POSTSCAN.IDX"), indexBytes({{"Kept", 0}}));
    EXPECT_EQ(disk.contents("NEXT/POSTSCAN.IDX"), indexBytes({{"Someone", 0}}));
  }
}

// The area paths have no trailing backslash, so joining a file name onto them DOS-style would give
// names beside the directory rather than inside it.
TEST(MaintainIndexes, AMsgPathThatNamesADirectoryIsThatDirectory) {
  for (const bool compile : {true, false}) {
    SCOPED_TRACE(compile ? "compiling" : "updating");
    VirtualDisk disk;
    disk.addFile("MSGAREA.QOR",
                 areaFileBytes({makeArea("MSGS", "Odd"), makeArea("NODIR", "None")}));
    disk.addFile("MSGS/1.MSG", messageBytes("Inside", 0));
    disk.addFile("MSGS/3.MSG", messageBytes("Inside", 0));
    // What DOS formed beside the directory is not looked at.
    disk.addFile("MSGS2.MSG", messageBytes("Beside", 4));
    // Without a directory of that name, the DOS name beside it stays: a stray index goes.
    disk.addFile("NODIRPOSTSCAN.IDX", indexBytes({{"Stray", 0}}));
    const MaintenanceRun run = maintain(disk, compile);
    EXPECT_EQ(run.output, std::string(compile ? "Compiling" : "Updating") +
                              " area    0 (Odd) High Message #    3\r\n"
                              "No Messages in area    1 (None)\r\n" +
                              (compile ? "All indexes compiled\r\n" : "All indexes Updated\r\n"));
    // Messages 1 and 3 exist, so record 2 is empty.
    EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), indexBytes({{"Inside", 0}, {}, {"Inside", 0}}));
    EXPECT_FALSE(disk.has("MSGSPOSTSCAN.IDX"));
    EXPECT_FALSE(disk.has("NODIRPOSTSCAN.IDX"));
  }
}

// Calls maintainIndexes directly rather than through maintain, with a DriveMap sending D: to
// /drive. The lower-case 2.msg at the drive root is found, and its index gets an empty record 1.
TEST(MaintainIndexes, DriveRootPathFindsItsMessages) {
  VirtualDisk disk;
  disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("D:", "Root")}));
  disk.addFile("/drive/2.msg", messageBytes("Rooted", 0));
  RunOptions options;
  options.compileIndexes = true;
  ExclusionTable exclusions;
  DriveMap drives;
  drives.set('D', "/drive");
  DosFiles files(disk, drives);
  FakeConsole screen;
  EXPECT_EQ(maintainIndexes(options, exclusions, files, screen), 0);
  EXPECT_EQ(disk.contents("/drive/POSTSCAN.IDX"), indexBytes({{}, {"Rooted", 0}}));
}


// An area of messages 1 to 5, compiled 10 seconds before the test's change.
void addCompiledArea(LoggingDisk& disk) {
  // The clock is advanced before the compile so the index is newer than the messages. It is
  // advanced again afterwards so any change a test makes is newer than the index. Clearing opened
  // drops the compile's own opens.
  disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("MSGS\\", "Living")}));
  for (uint32_t n = 1; n <= 5; ++n) {
    disk.addFile("MSGS/" + std::to_string(n) + ".MSG", messageBytes("User " + std::to_string(n), 0));
  }
  disk.advanceClock(kSecond * 10);
  ASSERT_EQ(maintain(disk, true).exitCode, 0);
  disk.advanceClock(kSecond * 10);
  disk.opened.clear();
}

// Records 1..last named "User n" with attribute 0, as addCompiledArea writes them.
std::map<uint32_t, IndexRecord> usersUpTo(uint32_t last) {
  std::map<uint32_t, IndexRecord> records;
  for (uint32_t n = 1; n <= last; ++n) records[n] = {"User " + std::to_string(n), 0};
  return records;
}

// True when any call logged since callsBefore renames a file onto MSGS/POSTSCAN.IDX, that is, when
// the index was replaced whole.
bool replaced(const VirtualDisk& disk, size_t callsBefore) {
  for (size_t i = callsBefore; i < disk.calls().size(); ++i) {
    if (disk.calls()[i].starts_with("rename ") && disk.calls()[i].ends_with(" MSGS/POSTSCAN.IDX")) {
      return true;
    }
  }
  return false;
}

TEST(UpdateOfALivingArea, ReadsOnlyWhatChangedAndLeavesWhatACompileLeaves) {
  struct Case {
    const char* name;
    void (*change)(LoggingDisk&);
    std::set<std::string> opened;  // message files the update reads
    std::map<uint32_t, IndexRecord> messages;
  } cases[] = {
      {"nothing changed", [](LoggingDisk&) {}, {}, usersUpTo(5)},
      {"a new message",
       [](LoggingDisk& d) { d.addFile("MSGS/7.MSG", messageBytes("User 7", 0)); },
       {"7.MSG"},
       [] {
         // The new message 7 leaves number 6 without a file, so indexOf gives it an empty record.
         auto m = usersUpTo(5);
         m[7] = {"User 7", 0};
         return m;
       }()},
      {"a message read since",
       [](LoggingDisk& d) {
         d.addFile("MSGS/3.MSG", messageBytes("User 3", MessageHeader::kReceived));
       },
       {"3.MSG"},
       [] {
         auto m = usersUpTo(5);
         m[3].attributeWord = MessageHeader::kReceived;
         return m;
       }()},
      {"a message purged",
       [](LoggingDisk& d) { d.remove("MSGS/2.MSG"); },
       {},
       [] {
         auto m = usersUpTo(5);
         m.erase(2);
         return m;
       }()},
      {"purged and renumbered",
       [](LoggingDisk& d) {
         // Messages 3 to 5 become 1 to 3, so the update must reread those three files even though
         // their contents are old.
         d.remove("MSGS/1.MSG");
         d.remove("MSGS/2.MSG");
         for (uint32_t n = 3; n <= 5; ++n) {
           d.rename("MSGS/" + std::to_string(n) + ".MSG", "MSGS/" + std::to_string(n - 2) + ".MSG");
         }
       },
       {"1.MSG", "2.MSG", "3.MSG"},
       {{1, {"User 3", 0}}, {2, {"User 4", 0}}, {3, {"User 5", 0}}}},
      {"the index gone",
       [](LoggingDisk& d) { d.remove("MSGS/POSTSCAN.IDX"); },
       {"1.MSG", "2.MSG", "3.MSG", "4.MSG", "5.MSG"},
       usersUpTo(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggingDisk disk;
    addCompiledArea(disk);
    const std::string compiled = disk.contents("MSGS/POSTSCAN.IDX");
    c.change(disk);
    // The highest message number left, taken from the last key of the ordered map.
    const uint32_t highest = c.messages.rbegin()->first;
    const std::string expected = indexOf(highest, c.messages);
    // In "the index gone" the expected bytes equal the compiled ones, but the missing file makes
    // it an update that writes the index again.
    const bool same = expected == compiled && disk.has("MSGS/POSTSCAN.IDX");
    const size_t callsBefore = disk.calls().size();
    const MaintenanceRun run = maintain(disk, false);
    EXPECT_EQ(run.output,
              (same ? std::string("No New messages in area    0 (Living)\r\n")
                    : "Updating area    0 (Living) High Message #    " + std::to_string(highest) +
                          "\r\n") +
                  "All indexes Updated\r\n");
    EXPECT_EQ(disk.messagesOpened(), c.opened);
    EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), expected);
    // A true index is left as it is; any other is replaced whole.
    EXPECT_EQ(replaced(disk, callsBefore), !same);
    if (same) {
      // An unchanged area leaves no logged call at all, so nothing is written or renamed.
      EXPECT_EQ(disk.calls().size(), callsBefore);
    }
  }
}

// A message rewritten after the update has passed it, before the index is written, is read by
// the next update, whatever the grain of the time stamps and however far the file server's
// clock stands from ours.
TEST(UpdateOfALivingArea, AMessageChangedWhileTheUpdateReadsIsReadByTheNext) {
  // Time grains of 1 ns, 1 s and 2 s, against a server clock that is level with ours, one hour
  // behind, or just over an hour ahead.
  for (const int64_t grain : {int64_t{1}, kSecond, 2 * kSecond}) {
    for (const int64_t offset : {int64_t{0}, -3600 * kSecond, 3600 * kSecond + 1234567}) {
      SCOPED_TRACE(testing::Message() << "grain " << grain << " ns, offset " << offset << " ns");
      LoggingDisk disk;
      disk.setTimeGrain(grain);
      disk.setFileSystemOffset(offset);
      addCompiledArea(disk);
      disk.addFile("MSGS/6.MSG", messageBytes("User 6", 0));
      // While the new message is read, message 2 is marked read; the update takes 5 seconds.
      bool changed = false;
      // Fires once, right after 6.MSG is read. It rewrites message 2 as received and moves the
      // clock 5 seconds, so the index is written after the change.
      disk.afterRead([&disk, &changed](const std::string& path) {
        if (changed || !path.ends_with("/6.MSG")) return;
        changed = true;
        disk.addFile("MSGS/2.MSG", messageBytes("User 2", MessageHeader::kReceived));
        disk.advanceClock(5 * kSecond);
      });
      maintain(disk, false);
      // Only 1 ms passes before the next update, yet it must still notice message 2.
      disk.advanceClock(kSecond / 1000);
      disk.opened.clear();
      const MaintenanceRun next = maintain(disk, false);
      EXPECT_EQ(next.output,
                "Updating area    0 (Living) High Message #    6\r\nAll indexes Updated\r\n");
      EXPECT_TRUE(disk.messagesOpened().contains("2.MSG"));
      auto messages = usersUpTo(6);
      messages[2].attributeWord = MessageHeader::kReceived;
      EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), indexOf(6, messages));
    }
  }
}

// A message listed while still empty, or missed by a listing taken while the tosser wrote,
// gets the empty record, and the next update reads it, however old its time stamps.
TEST(UpdateOfALivingArea, AnEmptyRecordWhoseMessageIsListedIsReadAgain) {
  struct Case {
    const char* name;
    void (*arrive)(LoggingDisk&);
  } cases[] = {
      {"listed while still empty",
       [](LoggingDisk& d) {
         d.addFile("MSGS/6.MSG", "");
         d.addFile("MSGS/7.MSG", messageBytes("User 7", 0));
       }},
      {"missed by the listing",
       [](LoggingDisk& d) {
         d.addFile("MSGS/7.MSG", messageBytes("User 7", 0));
         // Adds the empty 6.MSG only after the directory has been listed, so that listing does not
         // see it.
         d.afterListing([&d](const std::string&) {
           if (!d.has("MSGS/6.MSG")) d.addFile("MSGS/6.MSG", "");
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggingDisk disk;
    addCompiledArea(disk);
    c.arrive(disk);
    // The times of 7.MSG are kept so they can later be given to the full 6.MSG, which makes its
    // stamps no newer than the index.
    const FileTimes arrived = disk.fileTimes("MSGS/7.MSG");
    disk.advanceClock(kSecond * 10);
    maintain(disk, false);
    auto messages = usersUpTo(5);
    messages[7] = {"User 7", 0};
    EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), indexOf(7, messages));

    // Removes the hook so the next run's listing is not changed.
    disk.afterListing(nullptr);
    disk.advanceClock(kSecond * 10);
    // Replaces the empty 6.MSG with a full message.
    disk.addFile("MSGS/6.MSG", messageBytes("User 6", 0));
    disk.setFileTimes("MSGS/6.MSG", arrived);  // no newer than the index
    disk.opened.clear();
    const MaintenanceRun next = maintain(disk, false);
    EXPECT_EQ(next.output,
              "Updating area    0 (Living) High Message #    7\r\nAll indexes Updated\r\n");
    // Only 6.MSG is reread: its record is empty while the file is listed, even though its time
    // stamps are old.
    EXPECT_EQ(disk.messagesOpened(), std::set<std::string>{"6.MSG"});
    messages[6] = {"User 6", 0};
    EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX"), indexOf(7, messages));
  }
}

// 65535 is the highest number indexed. The lower-case 65536.msg is skipped and reported on both
// compile and update, and the other area is still processed.
TEST(MaintainIndexes, MessageNumbersAboveTheLimitAreReported) {
  LoggingDisk disk;
  disk.addFile("MSGAREA.QOR", areaFileBytes({makeArea("MSGS\\", "Big"), makeArea("LOW\\", "Low")}));
  disk.addFile("MSGS/2.MSG", messageBytes("Two", 0));
  disk.addFile("MSGS/65535.MSG", messageBytes("Last", 0));
  disk.addFile("MSGS/65536.msg", messageBytes("Too far", 0));
  disk.addFile("LOW/1.MSG", messageBytes("One", 0));
  const std::string skipped = "Message numbers above 65535 skipped in area    0 (Big)\r\n";
  const MaintenanceRun compiled = maintain(disk, true);
  EXPECT_EQ(compiled.output, "Compiling area    0 (Big) High Message # 65535\r\n" + skipped +
                                 "Compiling area    1 (Low) High Message #    1\r\n"
                                 "All indexes compiled\r\n");
  // The index stops at 65535 records of 38 bytes each.
  EXPECT_EQ(disk.contents("MSGS/POSTSCAN.IDX").size(), size_t{65535} * 38);
  disk.advanceClock(kSecond * 10);
  const MaintenanceRun updated = maintain(disk, false);
  EXPECT_EQ(updated.output, "No New messages in area    0 (Big)\r\n" + skipped +
                                "No New messages in area    1 (Low)\r\n"
                                "All indexes Updated\r\n");
}

}  // namespace
}  // namespace korvale
