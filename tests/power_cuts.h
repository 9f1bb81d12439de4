#ifndef KORVALE_TESTS_POWER_CUTS_H_
#define KORVALE_TESTS_POWER_CUTS_H_

#include <cstddef>
#include <functional>
#include <string>

#include "tests/virtual_disk.h"

namespace korvale {

// Where one power cut fell in a run.
struct PowerCut {
  size_t after = 0;  // the disk's changes made before it
  size_t of = 0;     // the changes of the whole run
  UnsyncedEntries entries = UnsyncedEntries::kKept;

  bool afterTheRun() const { return after == of; }
  std::string describe() const;
};

// Runs `run` on a disk that `prepare` sets up, once whole to count the disk's changes, then
// again on a fresh disk for every power cut: after none of them, after the first, ... after
// the last, each with the directory changes not yet synced kept and undone. `check` sees the
// disk as the cut left it, powered on again: it may look, and run again as the next run after
// the cut would. Fails the test when a run does not reach its cut (a run that is not the same
// each time).
void forEachPowerCut(const std::function<void(VirtualDisk&)>& prepare,
                     const std::function<void(VirtualDisk&)>& run,
                     const std::function<void(VirtualDisk&, const PowerCut&)>& check);

}  // namespace korvale

#endif  // KORVALE_TESTS_POWER_CUTS_H_
