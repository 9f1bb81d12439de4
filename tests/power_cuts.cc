/*
 * Replays one run on a virtual disk under every power cut it can meet. A first whole run counts
 * the disk's changes. Then, for each cut point and for unsynced directory entries both kept and
 * undone, a freshly prepared disk is cut, run, powered on again and handed to the caller's check.
 */
#include "tests/power_cuts.h"

#include <gtest/gtest.h>

namespace korvale {

std::string PowerCut::describe() const {
  return "power cut after change " + std::to_string(after) + " of " + std::to_string(of) +
         (entries == UnsyncedEntries::kKept ? ", unsynced entries kept"
                                            : ", unsynced entries undone");
}

void forEachPowerCut(const std::function<void(VirtualDisk&)>& prepare,
                     const std::function<void(VirtualDisk&)>& run,
                     const std::function<void(VirtualDisk&, const PowerCut&)>& check) {
  size_t changes = 0;
  {
    VirtualDisk whole;
    prepare(whole);
    run(whole);
    changes = whole.changes();
  }
  // The bound is inclusive, so the cut after the last change, a finished run, is tried too: three
  // changes give four points and eight runs.
  for (size_t after = 0; after <= changes; ++after) {
    for (const UnsyncedEntries entries : {UnsyncedEntries::kKept, UnsyncedEntries::kUndone}) {
      const PowerCut cut{after, changes, entries};
      SCOPED_TRACE(cut.describe());
      VirtualDisk disk;
      prepare(disk);
      disk.cutPowerAfter(after, entries);
      run(disk);
      // A run that finishes without hitting its cut means the run does not make the same changes
      // every time.
      ASSERT_TRUE(disk.poweredOff()) << "the run ended before its cut";
      disk.powerOn();
      check(disk, cut);
    }
  }
}

}  // namespace korvale
