#include "postscan/index_maintenance.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "postscan/echo_list.h"
#include "postscan/index_record.h"
#include "postscan/message_directory.h"
#include "records/area_directory.h"
#include "records/area_record.h"
#include "text/format.h"
#include "text/text.h"

namespace korvale {

namespace {

// Records written at once: 65,512 bytes, no more than one DOS write takes.
constexpr size_t kChunkRecords = 1724;

// When a message counts as changed since its record was read. An index's modification time
// is set, when it is written, to the file system's time at the start of the run's listing of
// the area: the time of the file's last write less the time the area took on the steady
// clock, so that only file-system time stamps are ever compared (a file server's clock may
// stand apart from ours). Every record was read after that moment, so a message written,
// given a new attribute or renamed onto its number after it was read has a change time
// (ctime, or mtime where that is later) at or after the index's time. As in ninja's restat,
// a time stamp equal to the reference counts as changed; and as a file system keeps time
// stamps in its own grain (FAT: 2 seconds, cut down), one up to 2 seconds before it counts
// as changed too. Such a message is only read again: its record comes out the same.
constexpr int64_t kChangeMargin = int64_t{2} * 1000 * 1000 * 1000;

// One area being indexed. The records are built in a buffer shared by the areas.
struct AreaJob {
  DosFiles& files;
  LocalConsole& screen;
  int number;
  const AreaRecord& area;
  std::string indexName;
  const MessageDirectory& directory;
  int64_t started;  // the steady clock before the listing
  std::vector<uint8_t>& records;

  void printLine(const char* format) {
    screen.write(formatText(format, number, area.areaName.c_str()));
  }
  void printHighest() {
    screen.write(formatText(" High Message # %4d\r\n", static_cast<int>(directory.highestNumber)));
  }
  void printSkippedNumbers() {
    if (directory.numbersAboveLimit) {
      printLine("Message numbers above 65535 skipped in area %4d (%s)\r\n");
    }
  }
  std::span<uint8_t, IndexRecord::kSize> record(uint32_t n) {
    return std::span<uint8_t, IndexRecord::kSize>(records.data() + size_t{n - 1} * IndexRecord::kSize,
                                                  IndexRecord::kSize);
  }
};

bool isEmptyRecord(std::span<const uint8_t, IndexRecord::kSize> record) {
  return std::all_of(record.begin(), record.end(), [](uint8_t b) { return b == 0; });
}

// Puts a record in place; true when that changed it.
bool putRecord(std::span<uint8_t, IndexRecord::kSize> to,
               std::span<const uint8_t, IndexRecord::kSize> record) {
  if (std::equal(to.begin(), to.end(), record.begin())) return false;
  std::copy(record.begin(), record.end(), to.begin());
  return true;
}

// The record of a listed message from its stored header. A message that cannot be opened
// (gone, a directory) or is shorter than its header (still being written) gives the empty
// record. It is opened for reading only, as the direct scan does, so that the index tells
// what the scan would also where the run may read a message but not write it.
void readRecord(DosFiles& files, const std::string& path, EntryKind kind,
                std::span<uint8_t, IndexRecord::kSize> out) {
  std::fill(out.begin(), out.end(), uint8_t{0});
  std::array<uint8_t, MessageHeader::kSize> header;
  if (files.readListed(path, kind, header.data(), header.size()) !=
      static_cast<int64_t>(header.size())) {
    return;
  }
  encodeIndexRecordOfHeader(header, out);
}

// What the area's index holds now, read into job.records: how many whole records it has, and
// its modification time, the moment its records were true at. False when there is no index
// that can be read, or its time is unknown: every record is then read anew.
bool readOldIndex(AreaJob& job, uint64_t* length, int64_t* reference) {
  auto index = job.files.open(job.indexName, OpenMode::kRead);
  if (index == nullptr) return false;
  FileTimes times;
  const int64_t bytes = index->length();
  if (bytes < 0 || !index->times(&times)) return false;
  *length = static_cast<uint64_t>(bytes);
  *reference = times.modified;
  const size_t wanted = std::min<uint64_t>(*length, job.records.size()) / IndexRecord::kSize *
                        IndexRecord::kSize;
  return index->readAt(0, job.records.data(), wanted) == static_cast<int64_t>(wanted);
}

// Builds the area's records in job.records: in compile mode every listed message is read;
// otherwise the old index's records are taken and a message is read only when its record is
// new or empty, or its time stamps say it changed since the index was written. Numbers
// without a message get the empty record. True when the records differ from the old index.
bool buildRecords(AreaJob& job, bool compile) {
  const MessageDirectory& directory = job.directory;
  const uint32_t highest = directory.highestNumber;
  job.records.assign(size_t{highest} * IndexRecord::kSize, 0);
  uint64_t oldLength = 0;
  int64_t reference = 0;
  const bool haveOld = !compile && readOldIndex(job, &oldLength, &reference);
  if (!haveOld) std::fill(job.records.begin(), job.records.end(), uint8_t{0});
  const uint64_t oldRecords = haveOld ? oldLength / IndexRecord::kSize : 0;
  bool changed = !haveOld || oldLength != job.records.size();

  std::string path = directory.hostDirectory;
  if (!path.empty() && path.back() != '/') path += '/';
  const size_t directoryLength = path.size();
  std::array<uint8_t, IndexRecord::kSize> fresh;
  size_t listed = 0;
  for (uint32_t n = 1; n <= highest; ++n) {
    const auto record = job.record(n);
    if (listed == directory.messageNumbers.size() || directory.messageNumbers[listed] != n) {
      // No file "n.MSG": the empty record, whatever the old index said.
      if (!isEmptyRecord(record)) {
        std::fill(record.begin(), record.end(), uint8_t{0});
        changed = true;
      }
      continue;
    }
    const MessageDirectory::Entry& entry = directory.entries[listed++];
    path.resize(directoryLength);
    path += entry.name;
    bool read = !haveOld || n > oldRecords || isEmptyRecord(record);
    if (!read) {
      const HostEntry now = job.files.statListed(directory.hostDirectory, entry.name);
      read = !now.exists || !now.regular ||
             std::max(now.times.modified, now.times.changed) >= reference - kChangeMargin;
    }
    if (!read) continue;
    readRecord(job.files, path, entry.kind, fresh);
    if (putRecord(record, fresh)) changed = true;
  }
  return changed;
}

// Writes job.records as the area's index, replacing the old one whole, with the line that
// begins the area.
void writeIndex(AreaJob& job, const char* areaLine) {
  DosFiles::Replacement replacement = job.files.createReplacement(job.indexName);
  if (replacement.file == nullptr) {
    job.printLine("Error creating index in area %4d (%s)\r\n");
    job.printSkippedNumbers();
    return;
  }
  job.printLine(areaLine);
  job.printHighest();
  job.printSkippedNumbers();
  const size_t chunk = kChunkRecords * IndexRecord::kSize;
  for (size_t at = 0; at < job.records.size(); at += chunk) {
    const size_t size = std::min(chunk, job.records.size() - at);
    if (!replacement.file->writeAt(at, job.records.data() + at, size)) {
      job.files.discard(&replacement);
      job.printLine("Error creating index in area %4d (%s)\r\n");
      return;
    }
  }
  // The time the records were true at, on the file system's clock (see kChangeMargin); the
  // steady clock is read after the file's time, so the span is never short.
  FileTimes written;
  if (replacement.file->times(&written)) {
    replacement.file->setModifiedTime(written.modified -
                                      (job.files.steadyNanoseconds() - job.started));
  }
  if (!job.files.commit(&replacement)) job.printLine("Error creating index in area %4d (%s)\r\n");
}

}  // namespace

int maintainIndexes(const RunOptions& options, const ExclusionTable& exclusions, DosFiles& files,
                    LocalConsole& screen) {
  const bool compile = options.compileIndexes;
  auto areaFile = files.open("MSGAREA.QOR", OpenMode::kUpdate);
  if (areaFile == nullptr) {
    screen.write("MSGAREA.QOR Not found!\r\n");
    return 1;
  }
  AreaFile areas(std::move(areaFile));
  EchoList echoList;
  if (options.updateIndexes && !options.echoFileName.empty()) {
    echoList = EchoList::read(files, options.echoFileName, EchoList::echoTagsOf(areas));
  }

  std::vector<uint8_t> records;
  for (size_t k = 0; k < areas.areaCount(); ++k) {
    const int number = static_cast<int>(k);
    if (exclusions.isExcluded(k)) {
      screen.write(formatText("Skipping Area Number %d\r\n", number));
      continue;
    }
    AreaRecord area;
    if (!areas.readAreaRecord(k, &area)) {
      // A walk that cannot see the areas must not end as if every index were kept.
      screen.write(formatText("Error reading MSGAREA.QOR at area %d\r\n", number));
      return 1;
    }
    if (area.msgPath.empty()) continue;
    if ((area.areaFlags & AreaRecord::kEchoFlag) != 0 && !options.echoFileName.empty() &&
        !echoList.admits(area.echoTag)) {
      screen.write(formatText("Skipping Area Number %d (Not found in Echo list)\r\n", number));
      continue;
    }
    const int64_t started = files.steadyNanoseconds();
    const std::string prefix = areaFilePrefix(files, area.msgPath);
    const MessageDirectory directory = scanMessageDirectory(files, prefix);
    AreaJob job{files, screen, number, area, prefix + "POSTSCAN.IDX", directory, started, records};
    if (directory.unreadable) {
      // Its messages are unknown: the index stays as it is, it may well be right.
      job.printLine("Error reading directory of area %4d (%s)\r\n");
      continue;
    }
    if (directory.entryCount == 0) {
      job.printLine("No Messages in area %4d (%s)\r\n");
      files.remove(job.indexName);
      continue;
    }
    if (compile) {
      buildRecords(job, true);
      writeIndex(job, "Compiling area %4d (%s)");
    } else if (buildRecords(job, false)) {
      writeIndex(job, "Updating area %4d (%s)");
    } else {
      job.printLine("No New messages in area %4d (%s)\r\n");
      job.printSkippedNumbers();
    }
  }

  screen.write(compile ? "All indexes compiled\r\n" : "All indexes Updated\r\n");
  return 0;
}

}  // namespace korvale
