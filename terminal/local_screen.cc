/*
 * Picks standard error as the local screen beside a standard-stream caller, or -1 when it cannot
 * be examined or shares standard output's file or character device.
 */
#include "terminal/local_screen.h"

#include <sys/stat.h>
#include <unistd.h>

namespace korvale {

int screenBesideStdioLine() {
  struct stat out {
  }, err{};
  if (::fstat(STDERR_FILENO, &err) != 0) return -1;
  if (::fstat(STDOUT_FILENO, &out) != 0) return STDERR_FILENO;
  const bool same = out.st_dev == err.st_dev && out.st_ino == err.st_ino;
  const bool sameDevice =
      S_ISCHR(out.st_mode) && S_ISCHR(err.st_mode) && out.st_rdev == err.st_rdev;
  return same || sameDevice ? -1 : STDERR_FILENO;
}

}  // namespace korvale
