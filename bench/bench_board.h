#ifndef KORVALE_BENCH_BENCH_BOARD_H_
#define KORVALE_BENCH_BENCH_BOARD_H_

#include <cstdint>
#include <string>

namespace korvale {

// The shape of a synthetic board for the benchmarks.
struct BenchBoardShape {
  uint32_t areas = 1;
  uint32_t messagesPerArea = 0;
  uint32_t numberStep = 1;      // message numbers 1, 1 + step, 1 + 2 * step, ...
  bool indexed = false;         // every area gets a complete POSTSCAN.IDX
  bool messageFiles = true;     // the stored messages themselves are written
  bool lowerCaseNames = false;  // directories and files named in lower case on disk
  bool echoAreas = false;       // every area an echo area, area n tagged "ECHOn"
};

// The caller of every bench board, a caller at the local keyboard (port line "0").
inline constexpr char kBenchCallerName[] = "Bench Caller";

// Writes a board into root (which must not hold one yet): KORVALE.PRM, a door file for the
// caller, MSGAREA.QOR with one area per message directory "MAIL\Annn\", and the messages
// and indexes the shape asks for. Every area is open to the caller. About one message in 25
// is for the caller, some of them private, some received.
void makeBenchBoard(const std::string& root, const BenchBoardShape& shape);

// The host path (relative to the board's root) of an area's message directory.
std::string benchAreaDirectory(uint32_t area, bool lowerCaseNames);

// The message number of the i-th message (from 0) of an area.
inline uint32_t benchMessageNumber(const BenchBoardShape& shape, uint32_t i) {
  return 1 + i * shape.numberStep;
}

// How many messages a search without -R lists for the caller on such a board.
uint32_t benchExpectedMatches(const BenchBoardShape& shape);

}  // namespace korvale

#endif  // KORVALE_BENCH_BENCH_BOARD_H_
