#ifndef KORVALE_POSTSCAN_INDEX_MAINTENANCE_H_
#define KORVALE_POSTSCAN_INDEX_MAINTENANCE_H_

#include "host/dos_files.h"
#include "host/local_console.h"
#include "postscan/run_options.h"

namespace korvale {

// Compiles (-C) or updates (-U) the message index of every area, printing its progress on
// the local screen. Returns the exit code: 0 when done, 1 when MSGAREA.QOR cannot be
// opened.
int maintainIndexes(const RunOptions& options, const ExclusionTable& exclusions,
                    DosFiles& files, LocalConsole& screen);

}  // namespace korvale

#endif  // KORVALE_POSTSCAN_INDEX_MAINTENANCE_H_
