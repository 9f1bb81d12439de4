#ifndef KORVALE_TESTS_VIRTUAL_DISK_H_
#define KORVALE_TESTS_VIRTUAL_DISK_H_

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dos/disk_interface.h"

namespace korvale {

// What a power cut does to the changes of a directory's entries (a create, rename, link of an
// unnamed file, remove) made since the directory was last synced: the file system may have
// written them down or not.
enum class UnsyncedEntries { kKept, kUndone };

// An in-memory disk for unit tests: files and directories by host path, a read-only flag per
// file, and a log of the directories listed. Paths are followed as a real disk does ("a/b",
// "a/./b" and "a/c/../b" are one path), without links. A clock that moves only when the test
// says stamps the files: the steady clock, and the file system's clock, which may stand apart
// from it and keep a coarse grain.
//
// It can lose power as a real disk does. Each file keeps what File::sync last put down (its
// bytes, times, mode, owner and group) and each directory the entries syncDirectory last put
// down; what a test adds or sets is on the disk already. A power cut takes every file back to
// what was last synced of it (a file never synced is empty), and either keeps or undoes every
// entry change not yet synced, so that a file created, linked or renamed since is there or
// not, and one removed or renamed over is back. Directories themselves are never lost.
class VirtualDisk : public DiskInterface {
 public:
  void addFile(const std::string& path, std::string bytes, bool readOnly = false);
  void addDirectory(const std::string& path);
  std::string contents(const std::string& path) const;
  // The path under which the disk keeps a file: "./NAME" is "NAME", "/../NAME" is "/NAME".
  static std::string keptPath(const std::string& path);
  bool has(const std::string& path) const { return files_.count(path) != 0; }

  // Fault injection: writes fail once this many bytes have been written in total.
  void failWritesAfter(size_t bytes) { writeBudget_ = bytes; }
  // With failWritesAfter, the write that meets the limit first puts down the bytes that
  // still fit and then fails, as a write to a disk that fills up does.
  void writeShortWhenFull(bool shortWrites) { shortWrites_ = shortWrites; }
  // Reads fail (-1, an I/O error) once this many bytes have been read in total.
  void failReadsAfter(size_t bytes) { readBudget_ = bytes; }
  // Reads come up short once this many bytes have been read in total: the read that meets
  // the limit gives what still fits and every later read gives nothing, as for a file that
  // was cut short while it was read.
  void endReadsAfter(size_t bytes) { endBudget_ = bytes; }
  // Opens fail with this errno value for every path that contains the text.
  void failOpens(std::string pathPart, int error) {
    openFaults_.emplace_back(std::move(pathPart), error);
  }
  // Listings of a directory whose path contains the text fail (kFailed), as for a
  // directory the run may not read.
  void failListings(std::string pathPart) { listingFaults_.push_back(std::move(pathPart)); }
  // Renames onto a path that contains the text fail.
  void failRenames(std::string pathPart) { renameFaults_.push_back(std::move(pathPart)); }
  // Links of an unnamed file onto a path that contains the text fail (EIO).
  void failLinks(std::string pathPart) { linkFaults_.push_back(std::move(pathPart)); }
  // File::sync fails (EIO) from now on; nothing more of the file is put down.
  void failSyncs() { failSyncs_ = true; }
  // Like ext4: createUnnamed makes a file that has no name until File::link gives it one.
  // Without this, createUnnamed fails, as on a file system without O_TMPFILE.
  void makeUnnamedFiles() { unnamedFiles_ = true; }
  // Like a file system that keeps only 8.3 names (Linux msdos): creating a file under a
  // longer name, or one starting with a dot, fails with EINVAL, and renaming onto one fails.
  void keepOnly83Names() { only83Names_ = true; }
  // The mode, owner and group that stat reports for a file (0666 or, read-only, 0444, owned
  // by 0:0 unless set).
  void setAttributes(const std::string& path, uint32_t mode, uint32_t owner, uint32_t group);
  // Called after each successful directory listing with the directory's path: a test can
  // change the disk there, say remove the directory while it is being scanned.
  void afterListing(std::function<void(const std::string& directory)> hook) {
    afterListing_ = std::move(hook);
  }
  // Moves both clocks forward.
  void advanceClock(int64_t nanoseconds) { steady_ += nanoseconds; }
  // The file system's clock stands this far ahead of the steady clock (behind when
  // negative), as a file server's clock may.
  void setFileSystemOffset(int64_t nanoseconds) { fileSystemOffset_ = nanoseconds; }
  // Time stamps are cut down to a multiple of this (FAT: 2 seconds).
  void setTimeGrain(int64_t nanoseconds) { grain_ = nanoseconds; }
  // The file system's clock now, in its grain.
  int64_t fileSystemNow() const;
  FileTimes fileTimes(const std::string& path) const;
  void setFileTimes(const std::string& path, FileTimes times);
  // Called after each successful read of a file with its path: a test can change the disk
  // there, say rewrite a message just read.
  void afterRead(std::function<void(const std::string& path)> hook) {
    afterRead_ = std::move(hook);
  }
  // Removes a directory and everything below it.
  void removeTree(const std::string& path);
  // Every file's path, in byte order.
  std::vector<std::string> filePaths() const;

  // The calls so far that change the disk or would, failed ones included: a write, length,
  // attributes, modification time or sync of a file, an open that creates or truncates, an
  // unnamed file made or linked, a rename, a remove, a sync of a directory.
  size_t changes() const { return changes_; }
  // The power is cut just after the given number of changes (0: before the first): the disk
  // is then as the cut leaves it, and every later change fails (EIO) until powerOn.
  void cutPowerAfter(size_t changes, UnsyncedEntries entries) {
    cutAfter_ = changes;
    cutEntries_ = entries;
    if (changes_ >= cutAfter_) powerCut(entries);
  }
  void powerOn() { off_ = false; }
  bool poweredOff() const { return off_; }

  // The directories listed so far, in order.
  const std::vector<std::string>& listed() const { return listed_; }
  // What reached the disk so far, in order: "write PATH", "sync PATH", "length PATH N",
  // "attributes PATH MODE OWNER:GROUP" (mode in octal), "link PATH", "rename FROM TO",
  // "sync directory PATH"; PATH is "" for a file that had no name yet.
  const std::vector<std::string>& calls() const { return calls_; }

  ListStatus listDirectory(const std::string& path, std::vector<std::string>* names,
                           std::vector<EntryKind>* kinds) override;
  HostEntry stat(const std::string& path) override;
  std::unique_ptr<File> open(const std::string& path, HostOpen mode, int* error,
                             EntryKind listed) override;
  bool remove(const std::string& path) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool syncDirectory(const std::string& path) override;
  // Only after makeUnnamedFiles.
  std::unique_ptr<File> createUnnamed(const std::string& directory) override;
  // 1, 2, 3, ...
  uint64_t uniqueNumber() override;
  int64_t steadyNanoseconds() override { return steady_; }

 private:
  struct Contents {
    std::string bytes;
    FileTimes times;
    bool readOnly = false;
    uint32_t mode = 0666;
    uint32_t owner = 0;
    uint32_t group = 0;
  };
  // A file, under any number of names or none.
  struct Inode {
    Contents now;
    Contents synced;  // what a power cut leaves of it
  };
  using Entries = std::map<std::string, std::shared_ptr<Inode>>;
  std::shared_ptr<Inode> newInode(std::string bytes, bool readOnly);
  // Every change begins here, false (errno EIO) while the power is off, and ends with
  // endChange, where a power cut set for it falls.
  bool beginChange();
  void endChange();
  void powerCut(UnsyncedEntries entries);
  friend class VirtualFile;

  Entries files_;
  Entries syncedFiles_;  // the entries as their directories were last synced
  std::set<std::string> directories_{"", ".", "/"};
  std::vector<std::string> listed_;
  std::vector<std::string> calls_;
  uint64_t uniqueNumbers_ = 0;
  size_t writeBudget_ = static_cast<size_t>(-1);
  bool shortWrites_ = false;
  size_t readBudget_ = static_cast<size_t>(-1);
  size_t endBudget_ = static_cast<size_t>(-1);
  std::vector<std::pair<std::string, int>> openFaults_;
  std::vector<std::string> listingFaults_;
  std::vector<std::string> renameFaults_;
  std::vector<std::string> linkFaults_;
  bool failSyncs_ = false;
  bool unnamedFiles_ = false;
  bool only83Names_ = false;
  size_t changes_ = 0;
  size_t cutAfter_ = static_cast<size_t>(-1);
  UnsyncedEntries cutEntries_ = UnsyncedEntries::kKept;
  bool off_ = false;
  std::function<void(const std::string&)> afterListing_;
  std::function<void(const std::string&)> afterRead_;
  int64_t steady_ = int64_t{1000000} * 1000000000;  // an arbitrary start
  int64_t fileSystemOffset_ = 0;
  int64_t grain_ = 1;
};

}  // namespace korvale

#endif  // KORVALE_TESTS_VIRTUAL_DISK_H_
