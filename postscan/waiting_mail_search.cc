/*
 * Searches each area the caller may read for messages addressed to them, using the area's
 * POSTSCAN.IDX when it opens and otherwise, unless -D was given, the message files' headers. A
 * Search object runs once per call: run loops over the areas, each hit passes through noteMatch
 * into a line of message numbers, and showNumberLine prints that line when it grows past 60
 * characters or the area ends. The index block and header buffers are reused from area to area.
 */
#include "postscan/waiting_mail_search.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "dos/block_reader.h"
#include "postscan/index_record.h"
#include "postscan/message_directory.h"
#include "records/area_directory.h"
#include "text/format.h"
#include "text/text.h"

namespace korvale {

namespace {

// Either key, read between areas, aborts the search.
constexpr int kSpace = 32;
constexpr int kCtrlC = 3;
constexpr size_t kWrapAfter = 60;
constexpr size_t kIndexBlockRecords = 1724;  // a whole classic index at once

class Search {
 public:
  // The index buffer holds 1724 records of 38 bytes, 65512 bytes in all.
  explicit Search(SearchContext& c)
      : c_(c),
        rule_{c.caller.name1, c.caller.name2, c.options.includeReceived},
        index_(kIndexBlockRecords * IndexRecord::kSize) {}

  SearchEnd run();

 private:
  void searchAreaIndex(File& index);
  void scanAreaMessages(const std::string& msgPath);
  // Notes a match in a message's header, read into header_: n is the count read, -1 when
  // the message did not open.
  void scanHeader(int64_t n, uint32_t number);
  void noteMatch(uint32_t number, uint16_t attributeWord);
  void showNumberLine();
  void colour(int16_t bright, int16_t foreground) {
    consoleSetColour(c_.console, bright, 0, foreground, 0);
  }

  SearchContext& c_;
  const MatchRule rule_;
  std::string numberLine_;
  // Counts matches over all areas for the closing total.
  unsigned foundCount_ = 0;
  // The search's fixed buffers, kept from area to area: a block of index records, one
  // message header.
  BlockReader index_;
  std::array<uint8_t, MessageHeader::kSize> header_{};
};

SearchEnd Search::run() {
  Console& console = c_.console;
  const ParamRecord& p = c_.params;
  // A nonzero bossNet gives the four-part form with node after the point; otherwise the address is
  // zone, net and node.
  consoleWriteLine(console, p.bossNet != 0
                                ? formatText("Matrix Address: %d:%d/%d.%d", p.zone, p.bossNet,
                                             p.bossNode, p.node)
                                : formatText("Matrix Address: %d:%d/%d", p.zone, p.net, p.node));
  consoleWriteLine(console, c_.options.includeReceived ? "Searching for messages to you..."
                                                       : "Searching for NEW messages to you...");
  colour(1, 1);
  consoleWriteLine(console, "Press Space bar to abort the search");
  consoleWriteLine(console, "");
  foundCount_ = 0;

  AreaRecord area;
  // The key is polled once per area, so an abort waits until the current area is done.
  for (size_t number = 0; number < c_.areas.areaCount(); ++number) {
    const uint8_t key = consolePollKey(console);
    if (key == kSpace || key == kCtrlC) {
      colour(1, 1);
      consoleWriteLine(console, "");
      consoleWriteLine(console, "Search Aborted!");
      consoleClose(console);
      return SearchEnd::kAborted;
    }
    // Area numbers start at 0 here, while the table marks only 1 to 999, so area 0 is never
    // excluded.
    if (c_.exclusions.isExcluded(number)) continue;
    numberLine_.clear();
    if (!c_.areas.readAreaRecord(number, &area)) continue;
    // An area is skipped when it has no path, a read level above the caller's security, or a group
    // letter absent from the caller's group list.
    if (area.msgPath.empty() || area.readLevel > c_.caller.securityLevel ||
        findChar(c_.caller.groupList, area.groupLetter) < 0) {
      continue;
    }

    colour(0, 6);
    // Character 13 returns to the line's start, so an area with no matches is written over by the
    // next one unless -N ends the line.
    consoleWrite(console, formatText("%cArea # %-3zu: ", 13, number));
    colour(1, 3);
    consoleWrite(console, formatText("%-30s", area.areaName.c_str()));
    if (c_.options.keepAreaLines) consoleWriteLine(console, "");

    const std::string prefix = areaFilePrefix(c_.files, area.msgPath);
    if (auto index = c_.files.open(prefix + "POSTSCAN.IDX", OpenMode::kUpdate)) {
      searchAreaIndex(*index);
    } else if (!c_.options.noDirectScan) {
      scanAreaMessages(prefix);
    }
  }

  colour(1, 1);
  // Blanks the last area line, which may still be on screen.
  consoleWriteLine(console, "\r" + std::string(45, ' '));
  consoleWriteLine(console, "");
  consoleWriteLine(console, "Search Complete");
  colour(1, 3);
  if (foundCount_ == 0) {
    consoleWriteLine(console, "Sorry, No messages waiting for you");
  } else if (foundCount_ == 1) {
    consoleWriteLine(console, "Found 1 message for you!");
  } else {
    consoleWriteLine(console, formatText("Found %u messages for you!", foundCount_));
  }
  return SearchEnd::kCompleted;
}

void Search::searchAreaIndex(File& index) {
  index_.reset(index);
  // No message file can have a number past kMaxMessageNumber: records beyond it (an index
  // grown huge, or a sparse file) are never read.
  const uint64_t records =
      std::min<uint64_t>(index_.length() / IndexRecord::kSize, kMaxMessageNumber);
  const MatchRule rule = rule_;  // a copy the loop keeps in registers
  IndexRecordView record;
  for (uint64_t first = 0; first < records;) {
    const uint64_t count = std::min<uint64_t>(records - first, kIndexBlockRecords);
    const auto block = index_.upTo(first * IndexRecord::kSize, count * IndexRecord::kSize);
    // The index may have been shortened by a rebuild under way: what is there is read.
    const uint64_t got = block.size() / IndexRecord::kSize;
    const uint8_t* bytes = block.data();
    for (uint64_t i = 0; i < got; ++i, bytes += IndexRecord::kSize) {
      decodeIndexRecord(std::span(bytes, IndexRecord::kSize), &record);
      if (rule.isForCaller(record.toUserName, record.attributeWord)) {
        // Record i is message number i + 1, so record 0 of the first block is message 1.
        noteMatch(static_cast<uint32_t>(first + i + 1), record.attributeWord);
      }
    }
    // A short block means the file ends here.
    if (got < count) break;
    first += count;
  }
  showNumberLine();
}

void Search::scanAreaMessages(const std::string& msgPath) {
  const MessageDirectory directory = scanMessageDirectory(c_.files, msgPath);
  if (messageNamesInListing(msgPath)) {
    // The listing just made names every message the numbers can open.
    std::string path = directory.hostDirectory;
    if (!path.empty() && path.back() != '/') path += '/';
    const size_t directoryLength = path.size();
    for (size_t i = 0; i < directory.messageNumbers.size(); ++i) {
      const MessageDirectory::Entry& entry = directory.entries[i];
      // Cuts back to the directory so the path buffer is reused for each name.
      path.resize(directoryLength);
      path += entry.name;
      scanHeader(c_.files.readListed(path, entry.kind, header_.data(), header_.size()),
                 directory.messageNumbers[i]);
    }
  } else {
    // The names land outside the listed directory, so every number from 1 to the highest is opened
    // by name.
    for (uint32_t number = 1; number <= directory.highestNumber; ++number) {
      const auto file =
          c_.files.open(msgPath + std::to_string(number) + ".MSG", OpenMode::kRead);
      scanHeader(file != nullptr ? file->readAt(0, header_.data(), header_.size()) : -1, number);
    }
  }
  showNumberLine();
}

void Search::scanHeader(int64_t n, uint32_t number) {
  MessageHeader header;
  // A file shorter than a header holds no recipient.
  if (n == static_cast<int64_t>(header_.size()) && decodeMessageHeader(header_, &header) &&
      rule_.isForCaller(header.toUserName, header.attributeWord)) {
    noteMatch(number, header.attributeWord);
  }
}

void Search::noteMatch(uint32_t number, uint16_t attributeWord) {
  ++foundCount_;
  if (numberLine_.empty()) {
    colour(1, 1);
    consoleWriteLine(c_.console, "");
    consoleWrite(c_.console, "Messages: ");
  } else {
    numberLine_ += ',';
  }
  char digits[10];
  // Ten bytes hold any 32-bit number, up to 4294967295.
  numberLine_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  if (attributeWord & MessageHeader::kPrivate) numberLine_ += 'p';
  // A private, received message 12 shows as 12pr.
  if (attributeWord & MessageHeader::kReceived) numberLine_ += 'r';
  // The line is printed once it passes 60 characters; the next match then starts a fresh line with
  // the Messages label.
  if (numberLine_.size() > kWrapAfter) showNumberLine();
}

void Search::showNumberLine() {
  if (numberLine_.empty()) return;
  colour(1, 3);
  consoleWriteLine(c_.console, numberLine_);
  numberLine_.clear();
}

}  // namespace

SearchEnd searchWaitingMail(SearchContext& context) { return Search(context).run(); }

}  // namespace korvale
