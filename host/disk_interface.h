#ifndef KORVALE_HOST_DISK_INTERFACE_H_
#define KORVALE_HOST_DISK_INTERFACE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvale {

// An open host file, read and written by position.
class File {
 public:
  virtual ~File() = default;
  // Current length in bytes, or -1 when it cannot be taken.
  virtual int64_t length() = 0;
  // Reads up to size bytes from offset; returns the count read (short at the end of the
  // file), or -1 on an error.
  virtual int64_t readAt(uint64_t offset, void* buffer, size_t size) = 0;
  // Writes all size bytes at offset; false when the write failed or was short.
  virtual bool writeAt(uint64_t offset, const void* buffer, size_t size) = 0;
  // True when the file's permission bits grant no write access to anyone.
  virtual bool readOnly() = 0;
};

enum class HostOpen {
  kRead,       // an existing file, for reading
  kReadWrite,  // an existing file, for reading and writing
  kTruncate,   // created or truncated, for reading and writing
};

// How a directory listing ended. A directory that does not exist is a normal outcome; any
// other failure leaves the directory's contents unknown.
enum class ListStatus { kListed, kNotFound, kFailed };

struct HostEntry {
  bool exists = false;
  bool directory = false;
  bool readOnly = false;  // no write bit for anyone
};

// The host operating system's file services on host paths, abstract so that tests can put
// an in-memory disk in its place. Paths are host paths; no DOS rule applies at this level.
class DiskInterface {
 public:
  virtual ~DiskInterface() = default;
  // The names in a directory, "." and ".." left out, in no particular order. kNotFound when
  // the path or a part of it does not exist or is no directory, kFailed when the directory
  // cannot be read whole.
  virtual ListStatus listDirectory(const std::string& path, std::vector<std::string>* names) = 0;
  virtual HostEntry stat(const std::string& path) = 0;
  // Opens a file; null on failure, with errno's value in *error.
  virtual std::unique_ptr<File> open(const std::string& path, HostOpen mode, int* error) = 0;
  virtual bool remove(const std::string& path) = 0;
  // Renames from over to, replacing to when it exists.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  // A number no other running program has, for names of temporary files.
  virtual unsigned processId() { return 0; }
};

// The real disk, through POSIX calls.
class RealDiskInterface : public DiskInterface {
 public:
  ListStatus listDirectory(const std::string& path, std::vector<std::string>* names) override;
  HostEntry stat(const std::string& path) override;
  std::unique_ptr<File> open(const std::string& path, HostOpen mode, int* error) override;
  bool remove(const std::string& path) override;
  bool rename(const std::string& from, const std::string& to) override;
  unsigned processId() override;
};

}  // namespace korvale

#endif  // KORVALE_HOST_DISK_INTERFACE_H_
