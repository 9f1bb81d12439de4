#ifndef KORVALE_DOS_DOS_FILES_H_
#define KORVALE_DOS_DOS_FILES_H_

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/disk_interface.h"
#include "dos/dos_path.h"

namespace korvale {

// The DOS open modes the programs use.
enum class OpenMode {
  kRead,    // "rb": an existing file, for reading
  kUpdate,  // "r+b": an existing, writable file, for reading and writing
  kCreate,  // "w+b": created, or an existing writable file truncated
  kStream,  // "r": an existing file or a pipe, read front to back (File::read)
};

// The DOS file services over a host disk: DOS paths mapped to host paths, each part looked
// up regardless of letter case, and DOS read-only files (no write bit for anyone) that can
// be neither opened for update, truncated, deleted nor replaced, even by root.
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

  // Deletes a file; false when it is missing, read-only or cannot be deleted. *was (when
  // given) becomes what the host said of the file, for a file to be made again in its place.
  bool remove(std::string_view dosPath, HostEntry* was = nullptr);

  // Find first / find next with a pattern whose last part is "PREFIX*.EXT" (the prefix may
  // be empty) and the attribute mask 0xFF: the names of every entry of the directory
  // (directories and names starting with a dot included) that start with the prefix and end
  // in ".EXT" in any letter case, in byte order. False when the directory cannot be
  // searched. A listing this run made a moment ago for a lookup in the same directory serves
  // again; the programs' own creations, deletions and renames are always in it.
  bool findFiles(std::string_view dosPattern, std::vector<std::string>* names);
  // The same search, handing each name and what the listing says it is to visit in turn
  // instead of collecting them, so that a directory of any size costs no more memory than its
  // listing; *hostDirectory (when given) becomes the directory's host path. kNotFound when
  // there is no such directory (or the pattern is none), kFailed when it cannot be listed.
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

  // A file that is to replace dosTarget as a whole: it is written as a temporary file in the
  // same directory, put on the disk and renamed over the target by commit (the directory put
  // on the disk after), so that readers see the old file or the complete new one, never a
  // part, and a power cut leaves one of them. The temporary file has no name until commit
  // where the filesystem allows that, otherwise a unique hidden one, or a unique 8.3 one
  // where the file system keeps no other. The new file keeps the old one's mode, and its
  // owner and group as far as the run may give them; a file made new gets the umask's rule.
  // Where the directory takes no new name but the target is writable (a locked-down board),
  // the target itself is written in place, as DOS did: over the old bytes, its length set
  // by commit, last.
  struct Replacement {
    std::unique_ptr<File> file;
    std::string tempPath;    // host path of the temporary file; empty while it has no name
    std::string targetPath;  // host path of the target
    bool inPlace = false;    // file is the target itself
    HostEntry like;          // the file deleted before, which the new one stands in for
  };
  // Null file when the target is read-only or no regular file, or can be neither replaced nor
  // written in place. `like` (when given): a file that this one stands in for when there is
  // none now (deleted before it, as setup's rebuild does), whose mode, owner and group it
  // takes as from a file it replaces.
  Replacement createReplacement(std::string_view dosTarget, const HostEntry* like = nullptr);
  // Puts the file on the disk, closes it and renames it over the target; false (and the
  // temporary file removed) when any of that failed or the target turned read-only.
  bool commit(Replacement* replacement);
  // Closes and removes the temporary file.
  void discard(Replacement* replacement);

 private:
  // Texts in byte order, each with its first eight bytes as one big-endian number, so that
  // a search compares numbers and looks at the texts only where those are equal.
  struct SortedTexts {
    std::vector<std::string> texts;
    std::vector<uint64_t> keys;
    // Sorts texts given in any order, equal texts keeping theirs; gives for each position
    // the position its text came from.
    std::vector<uint32_t> sort();
    // The position of the first text equal to text; texts.size() when there is none.
    size_t find(std::string_view text) const;
  };
  struct Listing {
    std::string directory;
    SortedTexts names;
    std::vector<EntryKind> kinds;  // of names.texts[i]
    // The names folded, with the position of each in names. A directory usually sees one
    // lookup that no name matches exactly (an index that is not there) or many (names of
    // another case), so the first few such lookups search names from the start and only
    // later ones make these.
    SortedTexts foldedNames;
    std::vector<uint32_t> foldedFrom;
    bool foldedMade = false;
    size_t caseBlindLookups = 0;
  };

  std::string naivePath(const DosPathParts& parts, size_t count) const;
  std::string resolveParts(const DosPathParts& parts, size_t count);
  // The entry's name in the directory; *kind (when given) what the listing says it is.
  std::string lookUp(const std::string& directory, const std::string& name,
                     EntryKind* kind = nullptr);
  // The directory's listing; null when it cannot be listed, with the reason in *status.
  Listing* listing(const std::string& directory, ListStatus* status);
  // The listing of the directory when one is kept; never lists.
  Listing* keptListing(const std::string& directory);
  void noteDirectory(const std::string& naiveDirectory, const std::string& directory);
  // A hidden name for a temporary file that is to replace targetPath, or one that fits 8.3.
  std::string temporaryName(const std::string& targetPath, bool shortName);
  const std::string* knownDirectory(const std::string& naiveDirectory);
  void forget(const std::string& hostPath);

  DiskInterface& disk_;
  DriveMap drives_;
  std::string tempSuffix_;
  // The directories listed last; only a few are kept, as the programs work through one
  // area directory at a time.
  std::list<Listing> listings_;
  // Directories whose host names differ in case from the DOS names, as host path formed from
  // the DOS names and host path found; the names in them are then looked up at once, without
  // a vain open of the name as DOS formed it. The last few are kept.
  std::list<std::pair<std::string, std::string>> directories_;
};

}  // namespace korvale

#endif  // KORVALE_DOS_DOS_FILES_H_
