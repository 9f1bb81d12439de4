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

// An in-memory disk for unit tests: files and directories by host path, a read-only flag per
// file, and a log of the directories listed. Paths are followed as a real disk does ("a/b",
// "a/./b" and "a/c/../b" are one path), without links. A clock that moves only when the test
// says stamps the files: the steady clock, and the file system's clock, which may stand apart
// from it and keep a coarse grain.
class VirtualDisk : public DiskInterface {
 public:
  void addFile(const std::string& path, std::string bytes, bool readOnly = false);
  void addDirectory(const std::string& path);
  std::string contents(const std::string& path) const;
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

  // The directories listed so far, in order.
  const std::vector<std::string>& listed() const { return listed_; }
  // What reached the disk so far, in order: "write PATH", "sync PATH", "length PATH N",
  // "attributes PATH MODE OWNER:GROUP" (mode in octal), "rename FROM TO",
  // "sync directory PATH".
  const std::vector<std::string>& calls() const { return calls_; }

  ListStatus listDirectory(const std::string& path, std::vector<std::string>* names,
                          std::vector<EntryKind>* kinds) override;
  HostEntry stat(const std::string& path) override;
  std::unique_ptr<File> open(const std::string& path, HostOpen mode, int* error,
                             EntryKind listed) override;
  bool remove(const std::string& path) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool syncDirectory(const std::string& path) override;
  // Never: temporary files here always have names, which the tests can see.
  std::unique_ptr<File> createUnnamed(const std::string& directory) override;
  // 1, 2, 3, ...
  uint64_t uniqueNumber() override;
  int64_t steadyNanoseconds() override { return steady_; }

 private:
  struct Node {
    std::shared_ptr<std::string> bytes;
    bool readOnly = false;
    std::shared_ptr<FileTimes> times;
    uint32_t mode = 0666;
    uint32_t owner = 0;
    uint32_t group = 0;
  };
  Node newNode(std::string bytes, bool readOnly);
  friend class VirtualFile;

  std::map<std::string, Node> files_;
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
  bool only83Names_ = false;
  std::function<void(const std::string&)> afterListing_;
  std::function<void(const std::string&)> afterRead_;
  int64_t steady_ = int64_t{1000000} * 1000000000;  // an arbitrary start
  int64_t fileSystemOffset_ = 0;
  int64_t grain_ = 1;
};

}  // namespace korvale

#endif  // KORVALE_TESTS_VIRTUAL_DISK_H_
