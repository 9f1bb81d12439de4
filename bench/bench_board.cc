/*
 * Builds a synthetic board under a root directory through BoardBuilder: the parameter and door
 * files, an area file with one record per area, then each area's directory with its messages and,
 * if asked, its index. recipientOf decides each message's addressee and attributes from its
 * position alone, so every area gets the same pattern. benchExpectedMatches replays that same rule
 * to predict a search's count, so the two must change together.
 */
#include "bench/bench_board.h"

#include <cstdio>
#include <vector>

#include "text/format.h"
#include "tools/board_builder.h"

namespace korvale {

namespace {

struct Recipient {
  std::string name;
  uint16_t attributeWord = 0;
};

// About one message in 25 is for the caller, written in either case; of those some are
// private and a fifth received (so a search without -R passes over them).
Recipient recipientOf(uint32_t i) {
  // Only positions 3, 28, 53, … are for the caller; e.g. i = 28 gives k = 1: private, not
  // received, named kBenchCallerName.
  if (i % 25 != 3) return {formatText("Reader %u", i % 89), 0};
  const uint32_t k = i / 25;
  uint16_t attributes = 0;
  if (k % 3 == 1) attributes |= MessageHeader::kPrivate;
  if (k % 5 == 2) attributes |= MessageHeader::kReceived;
  return {k % 2 == 0 ? "BENCH CALLER" : kBenchCallerName, attributes};
}

}  // namespace

std::string benchAreaDirectory(uint32_t area, bool lowerCaseNames) {
  return formatText(lowerCaseNames ? "mail/a%03u" : "MAIL/A%03u", area);
}

uint32_t benchExpectedMatches(const BenchBoardShape& shape) {
  uint32_t perArea = 0;
  for (uint32_t i = 0; i < shape.messagesPerArea; ++i) {
    const Recipient r = recipientOf(i);
    // Private messages still count; only received ones drop out. The total depends on
    // messagesPerArea and areas, never on numberStep.
    if (i % 25 == 3 && (r.attributeWord & MessageHeader::kReceived) == 0) ++perArea;
  }
  return perArea * shape.areas;
}

void makeBenchBoard(const std::string& root, const BenchBoardShape& shape) {
  const BoardBuilder board(root);
  ParamRecord params;
  params.originLine = "The Bench Board";
  params.sysopName = "Bench Sysop";
  params.zone = 2;
  params.net = 250;
  params.node = 1;
  params.homePath = ".\\";
  board.writeParamFile(params);
  board.writeDoorFile({"0", "Bench Caller", "BENCH CALLER", kBenchCallerName, "Bench City", "100",
                       "", "", "", "", "ABC", "QRX"});

  std::vector<AreaRecord> areas;
  for (uint32_t a = 0; a < shape.areas; ++a) {
    // The area record always holds the upper-case DOS path, even when lowerCaseNames puts the
    // directory on disk in lower case.
    areas.push_back(makeArea(formatText("MAIL\\A%03u\\", a), formatText("Bench area %u", a), 0,
                             '@', shape.echoAreas ? formatText("ECHO%u", a) : "",
                             static_cast<uint16_t>(shape.echoAreas ? AreaRecord::kEchoFlag : 0)));
  }
  board.writeAreaFile(areas);

  for (uint32_t a = 0; a < shape.areas; ++a) {
    const std::string directory = benchAreaDirectory(a, shape.lowerCaseNames);
    board.makeDirectory(directory);
    std::vector<IndexRecord> index;
    for (uint32_t i = 0; i < shape.messagesPerArea; ++i) {
      const uint32_t number = benchMessageNumber(shape, i);
      const Recipient r = recipientOf(i);
      if (shape.messageFiles) {
        board.writeMessage(directory, number, r.name, r.attributeWord,
                           shape.lowerCaseNames ? formatText("%u.msg", number) : "");
      }
      if (shape.indexed) {
        // Numbers ascend, so each resize only grows; with step 30, message 31 grows the index to
        // 31 records, leaving 2 to 30 empty.
        index.resize(number);  // numbers without a message get the empty record
        index[number - 1] = {r.name, r.attributeWord};
      }
    }
    if (shape.indexed) {
      board.writeIndex(directory, index, shape.lowerCaseNames ? "postscan.idx" : "POSTSCAN.IDX");
    }
  }
}

}  // namespace korvale
