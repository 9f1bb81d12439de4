// Writes one synthetic bench board, for looking at a workload by hand (strace, perf).
//
// Usage: make_bench_board DIRECTORY AREAS MESSAGES [indexed] [sparse] [lower] [no-messages]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_board.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: make_bench_board DIRECTORY AREAS MESSAGES [indexed] [sparse] [lower] "
                 "[no-messages]\n");
    return 2;
  }
  korvale::BenchBoardShape shape;
  shape.areas = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  shape.messagesPerArea = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  for (int i = 4; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "indexed") {
      shape.indexed = true;
    } else if (option == "sparse") {
      shape.numberStep = 30;
    } else if (option == "lower") {
      shape.lowerCaseNames = true;
    } else if (option == "no-messages") {
      shape.messageFiles = false;
    } else {
      std::fprintf(stderr, "make_bench_board: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  korvale::makeBenchBoard(argv[1], shape);
  return 0;
}
