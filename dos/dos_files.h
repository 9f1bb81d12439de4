#ifndef KORVALE_DOS_DOS_FILES_H_
#define KORVALE_DOS_DOS_FILES_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dos/case_mapped_directories.h"
#include "dos/disk_interface.h"
#include "dos/dos_path.h"
#include "dos/listing_cache.h"
#include "dos/open_mode.h"
#include "dos/path_resolver.h"
#include "dos/replacement_files.h"

namespace korvale {

// The DOS file services over a host disk: DOS paths mapped to host paths, each part looked
// up regardless of letter case (PathResolver, through the directories listed last), the rules
// of DOS's open modes and read-only files (open_mode.h), find first, and files replaced whole
// (ReplacementFiles).
class DosFiles {
 public:
  DosFiles(DiskInterface& disk, DriveMap drives);

  // The host path of a DOS path. Each part is looked up in its directory: an exact match
  // wins, then the first case-insensitive match in byte order; when nothing matches the name
  // is used as given.
  std::string resolve(std::string_view dosPath);

  // True when the DOS path names a directory (or a link to one).
  bool isDirectory(std::string_view dosPath);

  // Opens a file in a DOS mode; null when DOS would refuse or the host cannot open it. Only a
  // regular file (or a link to one) is a file, and with kStream a pipe too: a directory,
  // FIFO, socket or device in its place cannot be opened, and opening never waits. A name
  // in a directory listed a moment ago is looked up in that listing, without a vain open.
  std::unique_ptr<File> open(std::string_view dosPath, OpenMode mode);

  // Deletes a file, the directory put on the disk after; false when it is missing, read-only
  // or cannot be deleted. *was (when given) becomes what the host said of the file, for a
  // file to be made again in its place.
  bool remove(std::string_view dosPath, HostEntry* was = nullptr);

  // Find first / find next with a pattern whose last part is "PREFIX*.EXT" (FindPattern) and
  // the attribute mask 0xFF: hands each matching name of the directory and what the listing
  // says it is to visit in turn, in the order the directory gives them, so that a directory
  // of any size costs no more memory than its listing. A listing this run made a moment ago
  // for a lookup in the same directory serves again; the programs' own creations, deletions
  // and renames are always in it. *hostDirectory (when given) becomes the directory's host
  // path. kNotFound when there is no such directory (or the pattern is none), kFailed when it
  // cannot be listed.
  ListStatus forEachFile(std::string_view dosPattern,
                         const std::function<void(const std::string& name, EntryKind kind)>& visit,
                         std::string* hostDirectory = nullptr);
  // Reads up to size bytes from the start of an entry that a search of this run has just
  // listed, by its host path and what the listing said it is, opened for reading (kRead)
  // without being looked up again and closed at once; the rules of open hold. The count read,
  // or -1 when it does not open.
  int64_t readListed(const std::string& hostPath, EntryKind kind, void* buffer, size_t size);
  // What an entry that a search of this run has just listed is now, and its times, by the
  // host path of its directory and its name there; exists is false when it has gone since.
  HostEntry statListed(const std::string& hostDirectory, const std::string& name) {
    return disk_.statEntry(hostDirectory, name);
  }
  // The host's steady clock (DiskInterface::steadyNanoseconds).
  int64_t steadyNanoseconds() { return disk_.steadyNanoseconds(); }

  // Files replaced whole, by the DOS path of the file they replace: ReplacementFiles' create,
  // commit and discard, the directory's listing kept true.
  using Replacement = korvale::Replacement;
  Replacement createReplacement(std::string_view dosTarget, const HostEntry* like = nullptr);
  bool commit(Replacement* replacement);
  void discard(Replacement* replacement);

 private:
  DiskInterface& disk_;
  DriveMap drives_;
  ListingCache listings_;
  PathResolver resolver_;
  CaseMappedDirectories caseMapped_;
  ReplacementFiles replacements_;
};

}  // namespace korvale

#endif  // KORVALE_DOS_DOS_FILES_H_
