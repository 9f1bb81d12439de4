#ifndef KORVALE_TESTS_VIRTUAL_DISK_H_
#define KORVALE_TESTS_VIRTUAL_DISK_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/disk_interface.h"

namespace korvale {

// An in-memory disk for unit tests: files and directories by host path, a read-only flag per
// file, and a log of the directories listed. Paths are taken as given ("a/b", no "." parts).
class VirtualDisk : public DiskInterface {
 public:
  void addFile(const std::string& path, std::string bytes, bool readOnly = false);
  void addDirectory(const std::string& path);
  std::string contents(const std::string& path) const;
  bool has(const std::string& path) const { return files_.count(path) != 0; }

  // Fault injection: writes fail once this many bytes have been written in total.
  void failWritesAfter(size_t bytes) { writeBudget_ = bytes; }

  // The directories listed so far, in order.
  const std::vector<std::string>& listed() const { return listed_; }

  bool listDirectory(const std::string& path, std::vector<std::string>* names) override;
  HostEntry stat(const std::string& path) override;
  std::unique_ptr<File> open(const std::string& path, HostOpen mode, int* error) override;
  bool remove(const std::string& path) override;
  bool rename(const std::string& from, const std::string& to) override;

 private:
  struct Node {
    std::shared_ptr<std::string> bytes;
    bool readOnly = false;
  };
  friend class VirtualFile;

  std::map<std::string, Node> files_;
  std::set<std::string> directories_{"", ".", "/"};
  std::vector<std::string> listed_;
  size_t writeBudget_ = static_cast<size_t>(-1);
};

}  // namespace korvale

#endif  // KORVALE_TESTS_VIRTUAL_DISK_H_
