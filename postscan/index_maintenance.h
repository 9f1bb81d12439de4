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
// A compile builds each index under a temporary name and renames it over the old one when it
// is complete, so a failed or interrupted compile leaves the old index as it was. An update
// writes only the records after those the index holds, each whole at its position. Record n
// stands for message number n at offset (n - 1) * 38 for every message number, and an index
// holds as many records as its length has whole 38-byte records. An area whose directory
// cannot be listed keeps its index as it is and gets an error line.
//
// Returns the exit code: 0 when done, 1 when MSGAREA.QOR cannot be opened for update.
int maintainIndexes(const RunOptions& options, const ExclusionTable& exclusions, DosFiles& files,
                    LocalConsole& screen);

}  // namespace korvale

#endif  // KORVALE_POSTSCAN_INDEX_MAINTENANCE_H_
