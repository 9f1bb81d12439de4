#include "postscan/index_maintenance.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "postscan/echo_list.h"
#include "postscan/index_record.h"
#include "postscan/message_directory.h"
#include "records/area_record.h"
#include "text/format.h"
#include "text/text.h"

namespace korvale {

namespace {

// Records built in memory and written at once: 65,512 bytes, so that an area of any size
// costs few writes and little memory.
constexpr uint32_t kChunkRecords = 1724;

// The record of message number n from its stored header. A message that cannot be opened
// (missing, a directory) or is shorter than its header gives the empty record. It is opened
// for reading only, as the direct scan does, so that the index tells what the scan would
// also where the run may read a message but not write it.
IndexRecord readIndexRecord(DosFiles& files, const std::string& msgPath, uint32_t n) {
  IndexRecord record;
  // Formed without printf: this runs once for every message of the board.
  auto message = files.open(msgPath + std::to_string(n) + ".MSG", OpenMode::kRead);
  if (message == nullptr) return record;
  std::array<uint8_t, MessageHeader::kSize> bytes;
  if (message->readAt(0, bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size())) {
    return record;
  }
  MessageHeader header;
  decodeMessageHeader(bytes, &header);
  record.toUserName = header.toUserName;
  record.attributeWord = header.attributeWord;
  return record;
}

// Builds the records of message numbers first to last of one area, a chunk at a time.
class RecordSource {
 public:
  RecordSource(DosFiles& files, const std::string& msgPath, const MessageDirectory& directory,
               uint32_t first, uint32_t last)
      : files_(files),
        msgPath_(msgPath),
        present_(directory.messageNumbers),
        onlyPresent_(messageNamesInListing(msgPath)),
        next_(first),
        last_(last) {
    presentIndex_ = static_cast<size_t>(std::lower_bound(present_.begin(), present_.end(), first) -
                                        present_.begin());
  }

  // Builds the next chunk and gives the index offset of its first record; false when every
  // record has been built.
  bool next(std::vector<uint8_t>* chunk, uint64_t* offset) {
    if (next_ == 0 || next_ > last_) return false;
    const uint32_t count = std::min(kChunkRecords, last_ - next_ + 1);
    chunk->assign(size_t{count} * IndexRecord::kSize, 0);  // all zero: the empty record
    *offset = uint64_t{next_ - 1} * IndexRecord::kSize;
    const uint32_t end = next_ + count;
    auto put = [&](uint32_t n) {
      const IndexRecord record = readIndexRecord(files_, msgPath_, n);
      encodeIndexRecord(
          record, std::span<uint8_t, IndexRecord::kSize>(
                      chunk->data() + size_t{n - next_} * IndexRecord::kSize, IndexRecord::kSize));
    };
    if (onlyPresent_) {
      // Numbers without a file of their own in the listing cannot be opened.
      for (; presentIndex_ < present_.size() && present_[presentIndex_] < end; ++presentIndex_) {
        put(present_[presentIndex_]);
      }
    } else {
      for (uint32_t n = next_; n < end; ++n) put(n);
    }
    next_ = end;
    return true;
  }

 private:
  DosFiles& files_;
  const std::string& msgPath_;
  const std::vector<uint32_t>& present_;
  const bool onlyPresent_;
  uint32_t next_;
  const uint32_t last_;
  size_t presentIndex_ = 0;
};

// One area being indexed.
struct AreaJob {
  DosFiles& files;
  LocalConsole& screen;
  int number;
  const AreaRecord& area;
  const std::string indexName;
  const MessageDirectory& directory;

  void printLine(const char* format) {
    screen.write(formatText(format, number, area.areaName.c_str()));
  }
  void printHighest() {
    screen.write(formatText(" High Message # %4d\r\n", static_cast<int>(directory.highestNumber)));
  }
};

void compileArea(AreaJob& job) {
  RecordSource source(job.files, job.area.msgPath, job.directory, 1, job.directory.highestNumber);
  std::vector<uint8_t> chunk;
  uint64_t offset = 0;
  // The first chunk is built before the temporary file exists: making it drops the directory
  // listing that resolves the message names.
  bool more = source.next(&chunk, &offset);
  DosFiles::Replacement replacement = job.files.createReplacement(job.indexName);
  if (replacement.file == nullptr) {
    job.printLine("Error creating index in area %4d (%s)\r\n");
    return;
  }
  job.printLine("Compiling area %4d (%s)");
  job.printHighest();
  while (more) {
    if (!replacement.file->writeAt(offset, chunk.data(), chunk.size())) {
      job.files.discard(&replacement);
      job.printLine("Error creating index in area %4d (%s)\r\n");
      return;
    }
    more = source.next(&chunk, &offset);
  }
  if (!job.files.commit(&replacement)) job.printLine("Error creating index in area %4d (%s)\r\n");
}

void updateArea(AreaJob& job) {
  const uint32_t highest = job.directory.highestNumber;
  auto index = job.files.open(job.indexName, OpenMode::kUpdate);
  uint64_t start = 0;
  if (index != nullptr) {
    const int64_t length = index->length();
    if (length < 0) {
      job.printLine("Error creating index in area %4d (%s)\r\n");
      return;
    }
    start = static_cast<uint64_t>(length) / IndexRecord::kSize;
  }
  const bool anyNew = start < highest;
  RecordSource source(job.files, job.area.msgPath, job.directory,
                      anyNew ? static_cast<uint32_t>(start) + 1 : highest + 1, highest);
  std::vector<uint8_t> chunk;
  uint64_t offset = 0;
  // Built before a new index is created, which drops the directory listing.
  bool more = anyNew && source.next(&chunk, &offset);
  if (index == nullptr) {
    index = job.files.open(job.indexName, OpenMode::kCreate);
    if (index == nullptr) {
      job.printLine("Error creating index in area %4d (%s)\r\n");
      return;
    }
  }
  if (!anyNew) {
    job.printLine("No New messages in area %4d (%s)\r\n");
    return;
  }
  job.printLine("Updating area %4d (%s)");
  job.printHighest();
  // In ascending order, so that an interrupted update leaves at most a partial last record,
  // which the next update overwrites.
  while (more) {
    if (!index->writeAt(offset, chunk.data(), chunk.size())) {
      job.printLine("Error creating index in area %4d (%s)\r\n");
      return;
    }
    more = source.next(&chunk, &offset);
  }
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
    const MessageDirectory directory = scanMessageDirectory(files, area.msgPath);
    AreaJob job{files, screen, number, area, area.msgPath + "POSTSCAN.IDX", directory};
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
      compileArea(job);
    } else {
      updateArea(job);
    }
  }

  screen.write(compile ? "All indexes compiled\r\n" : "All indexes Updated\r\n");
  return 0;
}

}  // namespace korvale
