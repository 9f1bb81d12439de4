#ifndef KORVALE_TESTS_MAINTENANCE_RUN_H_
#define KORVALE_TESTS_MAINTENANCE_RUN_H_

#include <string>

#include "dos/dos_files.h"
#include "postscan/index_maintenance.h"
#include "tests/fake_console.h"

namespace korvale {

// What one index-maintenance run over a disk printed and gave back; for the tests.
struct MaintenanceRun {
  std::string output;
  int exitCode = -1;
};

// Compiles (or, without compile, updates) every index on disk, with no exclusions and no
// echo list.
inline MaintenanceRun maintain(DiskInterface& disk, bool compile) {
  RunOptions options;
  options.compileIndexes = compile;
  options.updateIndexes = !compile;
  ExclusionTable exclusions;
  DosFiles files(disk, DriveMap());
  FakeConsole screen;
  MaintenanceRun run;
  run.exitCode = maintainIndexes(options, exclusions, files, screen);
  run.output = screen.output;
  return run;
}

}  // namespace korvale

#endif  // KORVALE_TESTS_MAINTENANCE_RUN_H_
