/*
 * Keeps a fixed table of temporary file paths that a fatal-signal clean-up unlinks. The first call
 * to rememberTemporaryFile registers that clean-up, and each call then fills a free slot;
 * forgetTemporaryFile frees the slots whose path matches. A path is copied in before its slot's
 * atomic flag is set, so a set flag marks a slot whose path is written.
 */
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "dos/temporary_files.h"
#include "process/fatal_signals.h"

namespace korvale {

namespace {

struct TemporaryFile {
  std::atomic<bool> used{false};
  char path[PATH_MAX] = {};
};

// The program-wide table that the signal clean-up must reach: nothing else can hold it.
TemporaryFile gTemporaryFiles[kMaxTemporaryFiles];

void removeTemporaryFiles() {
  for (TemporaryFile& t : gTemporaryFiles) {
    // The exchange clears each flag as its file is unlinked, so a second run of the clean-up
    // unlinks no file twice.
    if (t.used.exchange(false)) ::unlink(t.path);
  }
}

}  // namespace

void rememberTemporaryFile(const std::string& path) {
  static const bool registered = addFatalSignalCleanup(removeTemporaryFiles);
  // A failed registration, or a path that cannot fit in a slot together with its terminating NUL,
  // is not kept.
  if (!registered || path.size() >= PATH_MAX) return;
  for (TemporaryFile& t : gTemporaryFiles) {
    if (t.used.load()) continue;
    std::memcpy(t.path, path.c_str(), path.size() + 1);
    t.used.store(true);
    return;
  }
}

void forgetTemporaryFile(const std::string& path) {
  for (TemporaryFile& t : gTemporaryFiles) {
    if (t.used.load() && path == t.path) t.used.store(false);
  }
}

}  // namespace korvale
