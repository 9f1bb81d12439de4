#ifndef KORVALE_POSTSCAN_INDEX_MAINTENANCE_H_
#define KORVALE_POSTSCAN_INDEX_MAINTENANCE_H_

#include "dos/dos_files.h"
#include "postscan/run_options.h"
#include "terminal/local_console.h"

namespace korvale {

// Compiles (-C, which wins over -U) or updates (-U) the POSTSCAN.IDX of every area of
// MSGAREA.QOR, printing its progress on the local screen. The echo list named with -F is read
// only with -U; while -F is given, echo areas whose tags it lacks are passed over.
//
// Both modes build each index under a temporary name and rename it over the old one when it
// is complete, so a failed or interrupted run leaves the old index as it was, and a search
// sees the old index or the new one. Record n stands for message number n at offset
// (n - 1) * 38 for every number up to the area's highest, and is empty where no "n.MSG"
// is listed. An update leaves the index that a compile would write for the messages as it
// read them, but reads only the messages that changed since the index was written (by their
// time stamps, against the index's own), new numbers, and numbers whose record is empty; an
// index that is already right is left untouched. An area whose directory cannot be listed
// keeps its index as it is and gets an error line; one with message numbers above 65535
// gets a line that says they were skipped.
//
// Returns the exit code: 0 when done, 1 when MSGAREA.QOR cannot be opened for update.
int maintainIndexes(const RunOptions& options, const ExclusionTable& exclusions, DosFiles& files,
                    LocalConsole& screen);

}  // namespace korvale

#endif  // KORVALE_POSTSCAN_INDEX_MAINTENANCE_H_
