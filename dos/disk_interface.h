#ifndef KORVALE_DOS_DISK_INTERFACE_H_
#define KORVALE_DOS_DISK_INTERFACE_H_

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvale {

// A file's time stamps as its file system keeps them, in nanoseconds since the epoch of the
// file system's clock (a network file system's server's, which need not be this machine's),
// in the file system's grain (2 seconds for FAT's modification time).
struct FileTimes {
  int64_t modified = 0;  // the contents were last written (or the time was set)
  int64_t changed = 0;   // the entry itself last changed: written, renamed, attributes set
};

// What the host says of a path.
struct HostEntry {
  bool exists = false;
  bool directory = false;
  bool regular = false;   // a regular file, or a link to one
  bool readOnly = false;  // no write bit for anyone
  uint32_t mode = 0;      // the permission bits, set-id and sticky bits included
  uint32_t owner = 0;     // user and group ids
  uint32_t group = 0;
  FileTimes times;
};

// An open host file, read and written by position.
class File {
 public:
  virtual ~File() = default;
  // Length in bytes, or -1 when it cannot be taken: as the open found it while this File
  // has written nothing, as it is now after that.
  virtual int64_t length() = 0;
  // Reads up to size bytes from offset; returns the count read (short at the end of the
  // file), or -1 on an error.
  virtual int64_t readAt(uint64_t offset, void* buffer, size_t size) = 0;
  // Writes all size bytes at offset; false when the write failed or was short.
  virtual bool writeAt(uint64_t offset, const void* buffer, size_t size) = 0;
  // True when the file's permission bits grant no write access to anyone.
  virtual bool readOnly() = 0;
  // Reads up to size bytes from where the last read ended, front to back, the only way a
  // pipe can be read; returns the count read (0 at the end), or -1 on an error. Reading by
  // position and this way do not mix.
  virtual int64_t read(void* buffer, size_t size) {
    const int64_t n = readAt(streamOffset_, buffer, size);
    if (n > 0) streamOffset_ += static_cast<uint64_t>(n);
    return n;
  }
  // Puts what was written on the disk itself; false when that failed.
  virtual bool sync() { return true; }
  // Cuts the file off at length bytes, or makes it that long; false when it cannot.
  virtual bool setLength(uint64_t) { return false; }
  // Gives the file the mode of the file `old` describes, and its owner and group as far as
  // the run may give them: root gives both, a user the group when a member of it. What cannot
  // be given stays as it is.
  virtual void keepAttributesOf(const HostEntry&) {}
  // Gives a file made by DiskInterface::createUnnamed the name path, which must not exist
  // yet; the name is then a temporary one, as for HostOpen::kTemporary. False when it
  // cannot.
  virtual bool link(const std::string&) { return false; }
  // The file's time stamps; false when they cannot be taken.
  virtual bool times(FileTimes*) { return false; }
  // Sets the file's modification time (nanoseconds since the epoch, as FileTimes), its access
  // time left as it is; false when the file system refuses.
  virtual bool setModifiedTime(int64_t) { return false; }

 private:
  uint64_t streamOffset_ = 0;
};

enum class HostOpen {
  kRead,       // an existing file, for reading
  kReadWrite,  // an existing file, for reading and writing
  kTruncate,   // created or truncated, for reading and writing
  kStream,     // an existing file or a pipe, read front to back
  // A new file under a name that must not exist yet (EEXIST otherwise), for reading and
  // writing; a signal that ends the program removes it unless it was renamed or removed.
  kTemporary,
};

// What a directory listing says an entry is.
enum class EntryKind : uint8_t {
  kUnknown,  // the filesystem did not say, or a symbolic link: opening it finds out
  kRegular,
  kOther,  // a directory, FIFO, socket or device
};

// How a directory listing ended. A directory that does not exist is a normal outcome; any
// other failure leaves the directory's contents unknown.
enum class ListStatus { kListed, kNotFound, kFailed };

// The errno value of an open refused because the entry is no regular file.
constexpr int kNotRegularFile = ENXIO;

// The host operating system's file services on host paths, abstract so that tests can put
// an in-memory disk in its place. Paths are host paths; no DOS rule applies at this level.
class DiskInterface {
 public:
  virtual ~DiskInterface() = default;
  // The names in a directory, "." and ".." left out, in no particular order, and what each
  // is (kinds[i] for names[i]). kNotFound when the path or a part of it does not exist or is
  // no directory, kFailed when the directory cannot be read whole.
  virtual ListStatus listDirectory(const std::string& path, std::vector<std::string>* names,
                                   std::vector<EntryKind>* kinds) = 0;
  // What the entry is, following symbolic links, and its times as the file system has them
  // now (on a network file system asked of the server, not from a cache).
  virtual HostEntry stat(const std::string& path) = 0;
  // The same for the entry name in directory ("" is the current directory), as a walk
  // through the entries of one directory asks it: the directory's path need not be looked up
  // again for each.
  virtual HostEntry statEntry(const std::string& directory, const std::string& name) {
    if (directory.empty()) return stat(name);
    return stat(directory.back() == '/' ? directory + name : directory + '/' + name);
  }
  // Opens a file; null on failure, with errno's value in *error. Only a regular file (or a
  // link to one) opens, and for kStream a pipe too; anything else fails with
  // kNotRegularFile, and opening never waits (a FIFO, a terminal). `listed` is what a
  // listing made a moment ago says the entry is: kRegular spares the check of its own.
  virtual std::unique_ptr<File> open(const std::string& path, HostOpen mode, int* error,
                                     EntryKind listed) = 0;
  // Opens a file for reading as open does, reads up to size bytes from its start and closes
  // it: the count read, or -1 when it does not open or cannot be read. Reading many small
  // files this way (the headers of an area's messages) needs no File for each.
  virtual int64_t readFront(const std::string& path, EntryKind listed, void* buffer, size_t size) {
    const auto file = open(path, HostOpen::kRead, nullptr, listed);
    return file != nullptr ? file->readAt(0, buffer, size) : -1;
  }
  virtual bool remove(const std::string& path) = 0;
  // Renames from over to, replacing to when it exists.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  // Puts the directory's entries (a rename in it) on the disk itself; false when that failed.
  virtual bool syncDirectory(const std::string& path) = 0;
  // A new file in the directory, for reading and writing, that has no name (O_TMPFILE) until
  // File::link gives it one, so that nothing is left of it whatever ends the program before;
  // null where the filesystem cannot make one.
  virtual std::unique_ptr<File> createUnnamed(const std::string& directory) = 0;
  // A number for the name of a temporary file that no other program, on this machine or on
  // another sharing the directory, is likely to take.
  virtual uint64_t uniqueNumber() = 0;
  // A clock that only runs forward, in nanoseconds from an arbitrary start: how long
  // something took here, to be set against the file system's own clock.
  virtual int64_t steadyNanoseconds() = 0;
};

// The real disk, through POSIX calls.
class RealDiskInterface : public DiskInterface {
 public:
  RealDiskInterface() = default;
  ~RealDiskInterface() override;
  RealDiskInterface(const RealDiskInterface&) = delete;
  RealDiskInterface& operator=(const RealDiskInterface&) = delete;

  ListStatus listDirectory(const std::string& path, std::vector<std::string>* names,
                           std::vector<EntryKind>* kinds) override;
  HostEntry stat(const std::string& path) override;
  HostEntry statEntry(const std::string& directory, const std::string& name) override;
  std::unique_ptr<File> open(const std::string& path, HostOpen mode, int* error,
                             EntryKind listed) override;
  int64_t readFront(const std::string& path, EntryKind listed, void* buffer,
                    size_t size) override;
  bool remove(const std::string& path) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool syncDirectory(const std::string& path) override;
  std::unique_ptr<File> createUnnamed(const std::string& directory) override;
  uint64_t uniqueNumber() override;
  int64_t steadyNanoseconds() override;

 private:
  // The directory statEntry asked about last, held open.
  std::string statDirectory_;
  int statDirectoryFd_ = -1;
};

}  // namespace korvale

#endif  // KORVALE_DOS_DISK_INTERFACE_H_
