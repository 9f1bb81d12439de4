/*
 * Maps DOS open modes to host modes and applies DOS's rules on read-only and non-regular entries.
 */
#include "dos/open_mode.h"

#include <utility>

namespace korvale {

HostOpen hostOpenOf(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return HostOpen::kRead;
    case OpenMode::kStream:
      return HostOpen::kStream;
    // kUpdate and kCreate both open an existing file read-write.
    default:
      return HostOpen::kReadWrite;
  }
}

std::unique_ptr<File> admittedIn(OpenMode mode, std::unique_ptr<File> file) {
  // A null file passes through unchanged.
  if (file != nullptr && mode == OpenMode::kUpdate && file->readOnly()) return nullptr;
  return file;
}

bool mayMakeAnew(const HostEntry& entry) {
  return !entry.readOnly && (!entry.exists || entry.regular);
}

bool mayDelete(const HostEntry& entry) {
  return entry.exists && !entry.directory && !entry.readOnly;
}

}  // namespace korvale
