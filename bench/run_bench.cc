// Times postscan against the floor program (bench_floor) on synthetic boards: each workload is
// run once by both to warm the page cache and to check that both did the same job, then timed
// over alternate runs (ours, floor, ours, floor, ...). Prints the medians, their ratio and
// postscan's peak memory. The page cache is not dropped: every run finds the board warm.
//
// Usage: run_bench [--budget SECONDS] [--dir DIRECTORY] [--keep]
//   --budget  time to spend timing each workload (default 20)
//   --dir     where the boards are made: an empty or new directory (default a new one in
//             /dev/shm when it has room, as boards of 200,000 files are slow to make and
//             remove on a disk; otherwise under $TMPDIR or /tmp)
//   --keep    leave the boards behind
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_board.h"

namespace korvale {
namespace {

namespace fs = std::filesystem;

struct Run {
  double ms = 0;     // wall-clock time
  double cpuMs = 0;  // user and system time of the child
  long peakKiB = 0;
  int exitCode = -1;
};

bool writeAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Runs program in directory with standard input from /dev/null and standard output into a
// pipe that this process drains, as a board's launcher or a log does (writes to /dev/null
// would cost nothing); what arrives is kept in outputPath, or dropped when that is empty.
// The time is the child's whole life, start-up included.
Run runChild(const std::vector<std::string>& argv, const std::string& directory,
             const std::string& outputPath) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int screen[2];
  if (::pipe2(screen, O_CLOEXEC) != 0) return Run{};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(screen[1], STDOUT_FILENO);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(screen[1]);
  const int kept =
      outputPath.empty() ? -1 : ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(screen[0], buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (kept >= 0) writeAll(kept, buffer, static_cast<size_t>(n));
  }
  ::close(screen[0]);
  if (kept >= 0) ::close(kept);
  Run run;
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return run;
  run.ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  run.peakKiB = usage.ru_maxrss;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

bool readAll(int fd, void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Starts the programs from a small process forked before the runner grows. Linux counts in a
// child's ru_maxrss the memory the child had before its exec, which for a child forked by the
// runner itself would be the runner's own; the launcher's is small, so the peak is the
// program's.
class Launcher {
 public:
  Launcher() {
    int requests[2];
    int results[2];
    if (::pipe(requests) != 0 || ::pipe(results) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      ::close(requests[1]);
      ::close(results[0]);
      serve(requests[0], results[1]);
      ::_exit(0);
    }
    ::close(requests[0]);
    ::close(results[1]);
    requests_ = requests[1];
    results_ = results[0];
  }
  ~Launcher() {
    ::close(requests_);
    ::close(results_);
    ::waitpid(pid_, nullptr, 0);
  }
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  Run run(const std::vector<std::string>& argv, const std::string& directory,
          const std::string& outputPath) {
    std::string message = directory + '\0' + outputPath + '\0';
    for (const std::string& a : argv) message += a + '\0';
    const auto size = static_cast<uint32_t>(message.size());
    Run run;
    if (!writeAll(requests_, &size, sizeof size) ||
        !writeAll(requests_, message.data(), message.size()) ||
        !readAll(results_, &run, sizeof run)) {
      run.exitCode = -1;
    }
    return run;
  }

 private:
  static void serve(int requests, int results) {
    for (;;) {
      uint32_t size = 0;
      if (!readAll(requests, &size, sizeof size)) return;
      std::string message(size, '\0');
      if (!readAll(requests, message.data(), size)) return;
      std::vector<std::string> fields;
      for (size_t start = 0; start < message.size();) {
        const size_t end = message.find('\0', start);
        fields.push_back(message.substr(start, end - start));
        start = end + 1;
      }
      if (fields.size() < 3) return;
      const Run run = runChild({fields.begin() + 2, fields.end()}, fields[0], fields[1]);
      if (!writeAll(results, &run, sizeof run)) return;
    }
  }

  pid_t pid_ = -1;
  int requests_ = -1;
  int results_ = -1;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

size_t countOf(const std::string& text, const std::string& needle) {
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// The count of the search's closing line, or -1 when there is none.
long foundCount(const std::string& output) {
  if (output.find("Sorry, No messages waiting for you") != std::string::npos) return 0;
  if (output.find("Found 1 message for you!") != std::string::npos) return 1;
  const size_t at = output.rfind("Found ");
  return at == std::string::npos ? -1 : std::strtol(output.c_str() + at + 6, nullptr, 10);
}

// The index files of a board, by area directory.
std::map<std::string, std::string> indexesOf(const std::string& root, uint32_t areas) {
  std::map<std::string, std::string> indexes;
  for (uint32_t a = 0; a < areas; ++a) {
    const std::string path = root + "/" + benchAreaDirectory(a, false) + "/POSTSCAN.IDX";
    indexes[path] = readFile(path);
  }
  return indexes;
}

struct Workload {
  std::string name;
  std::string board;
  std::vector<std::string> ourArgs;
  std::string floorJob;
  std::function<void()> reset = [] {};
  // Checks the outputs of the warm-up runs; returns what is wrong, or "".
  std::function<std::string(const std::string& ours, const std::string& floor)> check;
  std::string target;  // what the table prints beside the result
  std::function<bool(double ratio, double ours)> met;
};

Workload makeWorkload(std::string name, std::string board, std::vector<std::string> ourArgs,
                      std::string floorJob) {
  Workload w;
  w.name = std::move(name);
  w.board = std::move(board);
  w.ourArgs = std::move(ourArgs);
  w.floorJob = std::move(floorJob);
  return w;
}

struct Result {
  std::string name;
  size_t runs = 0;
  double ours = 0;  // CPU time medians
  double floor = 0;
  double oursWall = 0;  // wall-clock time medians
  double floorWall = 0;
  long peakKiB = 0;
  std::string target;
  bool met = false;
  std::string problem;
};

class Bench {
 public:
  Bench(Launcher& launcher, std::string postscan, std::string floor, std::string scratch,
        double budget)
      : launcher_(launcher),
        postscan_(std::move(postscan)),
        floor_(std::move(floor)),
        scratch_(std::move(scratch)),
        budget_(budget) {}

  Result measure(const Workload& w) {
    Result result;
    result.name = w.name;
    result.target = w.target;
    std::fprintf(stderr, "%s: warming up\n", w.name.c_str());
    const std::string ourOut = scratch_ + "/ours.out";
    const std::string floorOut = scratch_ + "/floor.out";
    std::vector<std::string> ourArgv{postscan_};
    ourArgv.insert(ourArgv.end(), w.ourArgs.begin(), w.ourArgs.end());
    const std::vector<std::string> floorArgv{floor_, w.floorJob};

    w.reset();
    const Run ourWarm = launcher_.run(ourArgv, w.board, ourOut);
    const std::string ours = readFile(ourOut);
    w.reset();
    const Run floorWarm = launcher_.run(floorArgv, w.board, floorOut);
    const std::string floor = readFile(floorOut);
    if (ourWarm.exitCode != 0 || floorWarm.exitCode != 0) {
      result.problem = "exit codes " + std::to_string(ourWarm.exitCode) + " and " +
                       std::to_string(floorWarm.exitCode);
      return result;
    }
    result.problem = w.check(ours, floor);
    if (!result.problem.empty()) return result;

    const double pair = std::max(0.1, ourWarm.ms + floorWarm.ms);
    const size_t runs = std::clamp<size_t>(static_cast<size_t>(budget_ * 1000 / pair), 5, 51);
    std::fprintf(stderr, "%s: %zu runs of each (about %.0f s)\n", w.name.c_str(), runs,
                 runs * pair / 1000);
    std::vector<double> ourTimes, floorTimes, ourWall, floorWall;
    for (size_t i = 0; i < runs; ++i) {
      w.reset();
      const Run o = launcher_.run(ourArgv, w.board, "");
      w.reset();
      const Run f = launcher_.run(floorArgv, w.board, "");
      if (o.exitCode != 0 || f.exitCode != 0) {
        result.problem = "a timed run failed";
        return result;
      }
      ourTimes.push_back(o.cpuMs);
      floorTimes.push_back(f.cpuMs);
      ourWall.push_back(o.ms);
      floorWall.push_back(f.ms);
      result.peakKiB = std::max(result.peakKiB, o.peakKiB);
    }
    result.runs = runs;
    result.ours = median(ourTimes);
    result.floor = median(floorTimes);
    result.oursWall = median(ourWall);
    result.floorWall = median(floorWall);
    result.met = w.met(result.ours / result.floor, result.ours);
    return result;
  }

 private:
  Launcher& launcher_;
  std::string postscan_;
  std::string floor_;
  std::string scratch_;
  double budget_;
};

// S8: `postscan -U -F` with the echo list a FIFO that a writer fills with kEchoLines lines,
// all one tag of the board: the peak memory must follow the area file, not the list. Run
// once; no floor.
constexpr int kEchoLines = 1000000;

Result echoListMemory(Launcher& launcher, const std::string& postscan, const std::string& board,
                      const std::string& scratch) {
  Result result;
  result.name = "S8 -U -F FIFO of 10^6 lines";
  result.target = "memory only";
  const std::string fifo = scratch + "/echoes.fifo";
  if (::mkfifo(fifo.c_str(), 0600) != 0) {
    result.problem = "no FIFO";
    return result;
  }
  std::fprintf(stderr, "%s: one run\n", result.name.c_str());
  const pid_t writer = ::fork();
  if (writer == 0) {
    // Blocks until postscan opens the list; a postscan that stops reading ends it (SIGPIPE).
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    std::string block;
    for (int i = 0; i < 1000; ++i) block += "ECHO0\r\n";
    for (int i = 0; i < kEchoLines / 1000 && fd >= 0; ++i) {
      if (!writeAll(fd, block.data(), block.size())) break;
    }
    ::_exit(0);
  }
  const std::string out = scratch + "/echo.out";
  const Run run = launcher.run({postscan, "-U", "-F", fifo}, board, out);
  // A postscan that never opened the list leaves the writer waiting in its open.
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  ::unlink(fifo.c_str());
  const std::string shown = readFile(out);
  if (run.exitCode != 0 || shown.find("area    0 (Bench area 0)") == std::string::npos ||
      shown.find("Skipping Area Number 1 (Not found in Echo list)") == std::string::npos) {
    result.problem = "the list was not read as written";
    return result;
  }
  result.runs = 1;
  result.ours = run.cpuMs;
  result.oursWall = run.ms;
  result.peakKiB = run.peakKiB;
  result.met = true;
  return result;
}

void makeBoard(const std::string& root, const BenchBoardShape& shape, const char* what) {
  std::fprintf(stderr, "making %s in %s\n", what, root.c_str());
  fs::create_directories(root);
  makeBenchBoard(root, shape);
}

std::function<std::string(const std::string&, const std::string&)> searchCheck(
    const BenchBoardShape& shape) {
  const long expected = benchExpectedMatches(shape);
  return [expected](const std::string& ours, const std::string& floor) -> std::string {
    if (foundCount(ours) != expected || foundCount(floor) != expected) {
      return "found " + std::to_string(foundCount(ours)) + " and " +
             std::to_string(foundCount(floor)) + ", expected " + std::to_string(expected);
    }
    return "";
  };
}

int benchMain(int argc, char** argv) {
  Launcher launcher;  // first, while the runner is small
  double budget = 20;
  std::string root;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--budget" && i + 1 < argc) {
      budget = std::atof(argv[++i]);
    } else if (arg == "--dir" && i + 1 < argc) {
      root = argv[++i];
    } else if (arg == "--keep") {
      keep = true;
    } else {
      std::fprintf(stderr, "usage: run_bench [--budget SECONDS] [--dir DIRECTORY] [--keep]\n");
      return 2;
    }
  }
  if (root.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    struct statvfs shm;
    if (::statvfs("/dev/shm", &shm) == 0 &&
        static_cast<double>(shm.f_bavail) * shm.f_frsize > 2.0 * (1 << 30) &&
        ::access("/dev/shm", W_OK) == 0) {
      base = "/dev/shm";
    }
    std::string pattern = base + "/korvale-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    root = pattern;
  } else if (fs::exists(root) && !fs::is_empty(root)) {
    std::fprintf(stderr, "%s is not empty\n", root.c_str());
    return 1;
  }
  fs::create_directories(root + "/scratch");

  const BenchBoardShape tiny{.areas = 2, .messagesPerArea = 10};
  const BenchBoardShape s1{
      .areas = 352, .messagesPerArea = 1724, .indexed = true, .messageFiles = false};
  const BenchBoardShape s2{.areas = 100, .messagesPerArea = 1000};
  const BenchBoardShape s3{.areas = 20, .messagesPerArea = 1000, .numberStep = 30};
  const BenchBoardShape s6{.areas = 100, .messagesPerArea = 1000, .lowerCaseNames = true};
  makeBoard(root + "/s0", tiny, "a tiny board (memory baseline)");
  makeBoard(root + "/s1", s1, "S1's board");
  makeBoard(root + "/s2", s2, "S2's board (also S4's and S5's)");
  makeBoard(root + "/s3", s3, "S3's board");
  makeBoard(root + "/s6", s6, "S6's board");
  const BenchBoardShape s8{.areas = 2, .messagesPerArea = 10, .echoAreas = true};
  makeBoard(root + "/s8", s8, "S8's board (two echo areas)");

  Bench bench(launcher, KORVALE_BENCH_POSTSCAN, KORVALE_BENCH_FLOOR, root + "/scratch", budget);
  auto ratioAtMost = [](double limit) {
    return [limit](double ratio, double) { return ratio <= limit; };
  };
  std::vector<Result> results;
  // "ratio <= 1.3", "ratio <= 1.15"
  auto formatLimit = [](double limit) {
    char text[32];
    std::snprintf(text, sizeof text, "ratio <= %g", limit);
    return std::string(text);
  };
  auto search = [&](const std::string& name, const std::string& board, const BenchBoardShape& shape,
                    double limit) {
    Workload w = makeWorkload(name, board, {}, "search");
    w.check = searchCheck(shape);
    w.target = formatLimit(limit);
    w.met = ratioAtMost(limit);
    results.push_back(bench.measure(w));
  };
  search("S0 search, 2 x 10, direct (tiny)", root + "/s0", tiny, 1e9);
  results.back().target = "memory baseline";
  search("S1 search, 352 x 1724, indexed", root + "/s1", s1, 1.15);
  search("S2 search, 100 x 1000, direct", root + "/s2", s2, 1.15);
  search("S3 search, 20 x 1000 sparse, direct", root + "/s3", s3, 1.15);
  search("S6 search, 100 x 1000, lower case", root + "/s6", s6, 1.15);

  // S4 compiles the indexes of S2's board; S5 updates what S4 left.
  const std::string board = root + "/s2";
  std::map<std::string, std::string> compiled;
  Workload s4 = makeWorkload("S4 postscan -C, 100 x 1000", board, {"-C"}, "compile");
  s4.check = [&](const std::string& ours, const std::string& floor) -> std::string {
    if (countOf(ours, "Compiling area") != s2.areas ||
        countOf(floor, "Compiling area") != s2.areas) {
      return "not every area was compiled";
    }
    // The floor ran last: its indexes are on the board. Ours must be the same bytes.
    compiled = indexesOf(board, s2.areas);
    for (const auto& [path, bytes] : compiled) {
      if (bytes.size() != s2.messagesPerArea * 38) return path + " has the wrong length";
    }
    launcher.run({KORVALE_BENCH_POSTSCAN, "-C"}, board, "");
    if (indexesOf(board, s2.areas) != compiled) return "our indexes differ from the floor's";
    return "";
  };
  s4.target = "ratio <= 1.3";
  s4.met = ratioAtMost(1.3);
  results.push_back(bench.measure(s4));
  const double s4ours_ms = results.back().ours;

  Workload s5none = makeWorkload("S5 postscan -U, nothing new", board, {"-U"}, "update");
  s5none.check = [&](const std::string& ours, const std::string& floor) -> std::string {
    if (countOf(ours, "No New messages") != s2.areas ||
        countOf(floor, "No New messages") != s2.areas) {
      return "some area was updated";
    }
    return "";
  };
  s5none.target = "ratio <= 1.15, <= 0.4 of S4";
  s5none.met = [s4ours_ms](double ratio, double ours) {
    return ratio <= 1.15 && ours <= 0.4 * s4ours_ms;
  };
  results.push_back(bench.measure(s5none));

  const uint32_t kept = s2.messagesPerArea - s2.messagesPerArea / 100;
  Workload s5new = makeWorkload("S5 postscan -U, 1% new", board, {"-U"}, "update");
  s5new.reset = [&] {
    for (uint32_t a = 0; a < s2.areas; ++a) {
      fs::resize_file(board + "/" + benchAreaDirectory(a, false) + "/POSTSCAN.IDX", kept * 38);
    }
  };
  s5new.check = [&](const std::string& ours, const std::string& floor) -> std::string {
    if (countOf(ours, "Updating area") != s2.areas || countOf(floor, "Updating area") != s2.areas) {
      return "not every area was updated";
    }
    if (indexesOf(board, s2.areas) != compiled) return "the floor's update differs from -C";
    s5new.reset();
    launcher.run({KORVALE_BENCH_POSTSCAN, "-U"}, board, "");
    if (indexesOf(board, s2.areas) != compiled) return "our update differs from -C";
    return "";
  };
  s5new.target = "ratio <= 1.15";
  s5new.met = ratioAtMost(1.15);
  results.push_back(bench.measure(s5new));

  // S7: the tosser's nightly maintenance has purged 1% of every area and renumbered what was
  // above it: messages 981 to 990 deleted, 991 to 1000 renamed onto their numbers. Before each
  // run the compiled index is put back with the time of the renaming as its own, so the
  // renamed messages count as changed and the others, written when the board was made, not.
  const uint32_t purgedFrom = s2.messagesPerArea - 2 * (s2.messagesPerArea / 100) + 1;
  const uint32_t purged = s2.messagesPerArea / 100;
  struct stat renamed {};
  for (uint32_t a = 0; a < s2.areas; ++a) {
    const std::string directory = board + "/" + benchAreaDirectory(a, false) + "/";
    for (uint32_t n = purgedFrom; n < purgedFrom + purged; ++n) {
      fs::remove(directory + std::to_string(n) + ".MSG");
      fs::rename(directory + std::to_string(n + purged) + ".MSG",
                 directory + std::to_string(n) + ".MSG");
    }
    ::stat((directory + std::to_string(purgedFrom) + ".MSG").c_str(), &renamed);
  }
  const std::map<std::string, std::string> beforePurge = compiled;
  std::map<std::string, std::string> afterPurge;
  Workload s7 = makeWorkload("S7 postscan -U, 1% purged, renumbered", board, {"-U"}, "update");
  s7.reset = [&] {
    for (const auto& [path, bytes] : beforePurge) {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
      const timespec times[2] = {{0, UTIME_OMIT}, renamed.st_ctim};
      ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
  };
  s7.check = [&](const std::string& ours, const std::string& floor) -> std::string {
    if (countOf(ours, "Updating area") != s2.areas || countOf(floor, "Updating area") != s2.areas) {
      return "not every area was updated";
    }
    const std::map<std::string, std::string> floors = indexesOf(board, s2.areas);
    launcher.run({KORVALE_BENCH_POSTSCAN, "-C"}, board, "");
    afterPurge = indexesOf(board, s2.areas);
    if (floors != afterPurge) return "the floor's update differs from -C";
    s7.reset();
    launcher.run({KORVALE_BENCH_POSTSCAN, "-U"}, board, "");
    if (indexesOf(board, s2.areas) != afterPurge) return "our update differs from -C";
    return "";
  };
  s7.target = "ratio <= 1.15";
  s7.met = ratioAtMost(1.15);
  results.push_back(bench.measure(s7));

  results.push_back(
      echoListMemory(launcher, KORVALE_BENCH_POSTSCAN, root + "/s8", root + "/scratch"));

  std::printf("%-36s %4s %9s %9s %6s %9s %9s %8s  %-22s %s\n", "workload", "runs", "ours cpu",
              "floor cpu", "ratio", "ours wall", "floor wall", "peak MiB", "target", "met");
  bool allMet = true;
  for (const Result& r : results) {
    if (!r.problem.empty()) {
      std::printf("%-36s FAILED: %s\n", r.name.c_str(), r.problem.c_str());
      allMet = false;
      continue;
    }
    std::string target = r.target;
    if (r.name.starts_with("S5")) {
      char share[32];
      std::snprintf(share, sizeof share, " (%.3f)", r.ours / s4ours_ms);
      target += share;
    }
    const bool memoryMet = r.peakKiB <= 8 * 1024;
    const bool met = (r.name.starts_with("S0") || r.met) && memoryMet;
    allMet = allMet && met;
    if (r.floor == 0) {  // a row of our own, without a floor
      std::printf("%-36s %4zu %9.2f %9s %6s %9.2f %9s %8.2f  %-22s %s\n", r.name.c_str(), r.runs,
                  r.ours, "-", "-", r.oursWall, "-", r.peakKiB / 1024.0, target.c_str(),
                  met ? "yes" : "NO");
      continue;
    }
    std::printf("%-36s %4zu %9.2f %9.2f %6.2f %9.2f %9.2f %8.2f  %-22s %s\n", r.name.c_str(),
                r.runs, r.ours, r.floor, r.ours / r.floor, r.oursWall, r.floorWall,
                r.peakKiB / 1024.0, target.c_str(), met ? "yes" : "NO");
  }
  std::printf(
      "Times in ms, medians of alternate runs on a warm page cache. cpu: user + system time of\n"
      "the process, what the targets are judged on (it leaves out the time the machine gives to\n"
      "other work); wall: from fork to exit. Ratio: ours / floor, cpu. Peak: postscan's\n"
      "ru_maxrss, limit 8 MiB.\n");
  std::printf("Boards in %s.\n", root.c_str());
  std::fflush(stdout);
  if (!keep) {
    std::fprintf(stderr, "removing %s\n", root.c_str());
    fs::remove_all(root);
  }
  return allMet ? 0 : 1;
}

}  // namespace
}  // namespace korvale

int main(int argc, char** argv) { return korvale::benchMain(argc, argv); }
