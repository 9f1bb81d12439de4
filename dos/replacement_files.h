#ifndef KORVALE_DOS_REPLACEMENT_FILES_H_
#define KORVALE_DOS_REPLACEMENT_FILES_H_

#include <memory>
#include <string>

#include "dos/disk_interface.h"

namespace korvale {

// A file that is to replace a target as a whole: it is written as a temporary file in the
// same directory, put on the disk and renamed over the target by commit (the directory put
// on the disk after), so that readers see the old file or the complete new one, never a
// part, and a power cut leaves one of them. The temporary file has no name until commit
// where the filesystem allows that (DiskInterface::createUnnamed, named by File::link),
// otherwise a unique hidden one, or a unique 8.3 one where the file system keeps no other; a
// signal that ends the program removes a named one (HostOpen::kTemporary). The new file keeps
// the old one's mode, and its owner and group as far as the run may give them; a file made
// new gets the umask's rule. Where the directory takes no new name but the target is
// writable (a locked-down board), the target itself is written in place, as DOS did: over
// the old bytes, its length set by commit, last.
struct Replacement {
  std::unique_ptr<File> file;
  std::string tempPath;    // host path of the temporary file; empty while it has no name
  std::string targetPath;  // host path of the target
  bool inPlace = false;    // file is the target itself
  HostEntry like;          // the file deleted before, which the new one stands in for
};

// Replacements of files by their host paths.
class ReplacementFiles {
 public:
  explicit ReplacementFiles(DiskInterface& disk) : disk_(disk) {}

  // Null file when the target is read-only or no regular file, or can be neither replaced nor
  // written in place. `like` (when given): a file that this one stands in for when there is
  // none now (deleted before it, as setup's rebuild does), whose mode, owner and group it
  // takes as from a file it replaces.
  Replacement create(const std::string& targetPath, const HostEntry* like = nullptr);
  // Puts the file on the disk, closes it and renames it over the target; false (and the
  // temporary file removed) when any of that failed or the target turned read-only.
  bool commit(Replacement* replacement);
  // Closes and removes the temporary file.
  void discard(Replacement* replacement);

 private:
  // A hidden name for a temporary file that is to replace targetPath, or one that fits 8.3.
  std::string temporaryName(const std::string& targetPath, bool shortName);

  DiskInterface& disk_;
};

}  // namespace korvale

#endif  // KORVALE_DOS_REPLACEMENT_FILES_H_
