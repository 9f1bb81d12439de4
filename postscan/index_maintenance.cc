#include "postscan/index_maintenance.h"

namespace korvale {

int maintainIndexes(const RunOptions&, const ExclusionTable&, DosFiles&, LocalConsole&) {
  return 0;
}

}  // namespace korvale
