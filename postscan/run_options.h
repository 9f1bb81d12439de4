#ifndef KORVALE_POSTSCAN_RUN_OPTIONS_H_
#define KORVALE_POSTSCAN_RUN_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvale {

// The settings taken from the command line.
struct RunOptions {
  bool includeReceived = false;               // -R
  std::string paramFileName = "KORVALE.PRM";  // -A, the whole value
  std::string echoFileName;                   // -F, the whole value
  bool noDirectScan = false;                  // -D
  bool keepAreaLines = false;                 // -N
  bool compileIndexes = false;                // -C
  bool updateIndexes = false;                 // -U
};

// The areas the run passes over, marked with -X.
class ExclusionTable {
 public:
  // A thousand entries: free heap space is no useful measure on this host.
  static constexpr uint16_t kSize = 1000;

  ExclusionTable() : entries_(kSize, 0) {}
  uint16_t size() const { return static_cast<uint16_t>(entries_.size()); }
  // Numbers from 1 below size() can be marked; others are ignored.
  void mark(long areaNumber);
  // True when the area number lies below size() and is marked.
  bool isExcluded(size_t areaNumber) const;

 private:
  std::vector<uint8_t> entries_;
};

enum class CommandLine { kRun, kShowHelp };

// Reads the arguments after the program name, in order, into options and exclusions. Stops
// at "?" (the options before it are taken) and returns kShowHelp.
CommandLine parseCommandLine(std::span<const std::string> arguments, RunOptions* options,
                             ExclusionTable* exclusions);

// The help screen, as printed.
extern const char* const kHelpText;

}  // namespace korvale

#endif  // KORVALE_POSTSCAN_RUN_OPTIONS_H_
