#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/disk_interface.h"
#include "dos/dos_path.h"
#include "dos/temporary_files.h"
#include "process/signals_held.h"

namespace korvale {

namespace {

int64_t nanosecondsOf(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t nanosecondsOf(const statx_timestamp& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

timespec timespecOf(int64_t nanoseconds) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
  t.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  if (t.tv_nsec < 0) {
    t.tv_nsec += 1000000000;
    --t.tv_sec;
  }
  return t;
}

FileTimes timesOf(const struct stat& st) {
  return {nanosecondsOf(st.st_mtim), nanosecondsOf(st.st_ctim)};
}

// Reads up to size bytes from offset, in as many pieces as it takes; the count read (short
// at the end of the file), or -1 on an error.
int64_t readFrom(int fd, uint64_t offset, void* buffer, size_t size) {
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < size) {
    const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

class PosixFile : public File {
 public:
  // known: the file's status as the open took it, st_mode 0 when it took none.
  PosixFile(int fd, const struct stat& known)
      : fd_(fd), mode_(known.st_mode), known_(known), fresh_(known.st_mode != 0) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  int64_t length() override {
    const struct stat* st = status();
    return st == nullptr ? -1 : st->st_size;
  }

  int64_t readAt(uint64_t offset, void* buffer, size_t size) override {
    return readFrom(fd_, offset, buffer, size);
  }

  bool writeAt(uint64_t offset, const void* buffer, size_t size) override {
    fresh_ = false;
    size_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < size) {
      const ssize_t n = ::pwrite(fd_, in + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  bool readOnly() override {
    if (mode_ != 0) return (mode_ & 0222) == 0;
    struct stat st;
    return ::fstat(fd_, &st) == 0 && (st.st_mode & 0222) == 0;
  }

  int64_t read(void* buffer, size_t size) override {
    ssize_t n;
    do {
      n = ::read(fd_, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  bool sync() override {
    int result;
    do {
      result = ::fsync(fd_);
    } while (result != 0 && errno == EINTR);
    return result == 0;
  }

  bool times(FileTimes* out) override {
    const struct stat* st = status();
    if (st == nullptr) return false;
    *out = timesOf(*st);
    return true;
  }

  bool setModifiedTime(int64_t nanoseconds) override {
    fresh_ = false;
    const timespec times[2] = {{0, UTIME_OMIT}, timespecOf(nanoseconds)};
    return ::futimens(fd_, times) == 0;
  }

  bool setLength(uint64_t length) override {
    fresh_ = false;
    int result;
    do {
      result = ::ftruncate(fd_, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    return result == 0;
  }

  void keepAttributesOf(const HostEntry& old) override {
    fresh_ = false;
    // Only root may give the file away; a user may still give it a group of their own, and
    // where not even that, the file keeps the run's owner and group.
    [[maybe_unused]] const bool given =
        ::fchown(fd_, old.owner, old.group) == 0 ||
        ::fchown(fd_, static_cast<uid_t>(-1), old.group) == 0;
    // After the owner, whose change takes the set-id bits away.
    ::fchmod(fd_, old.mode);
  }

  bool link(const std::string& path) override {
    // Through /proc, the one way that needs no privilege to name an unnamed file.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const SignalsHeld held;
    const bool linked =
        ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (linked) rememberTemporaryFile(path);
    return linked;
  }

 private:
  int fd_;
  const mode_t mode_;
  struct stat known_;  // as the open or the last look found it
  bool fresh_;         // known_ is the open's, and this file changed nothing since

  // The file's status: the open's fstat serves until this file changes it, so a file opened
  // and only read costs one fstat.
  const struct stat* status() {
    if (!fresh_ && ::fstat(fd_, &known_) != 0) return nullptr;
    return &known_;
  }
};

EntryKind kindOf(unsigned char type) {
  switch (type) {
    case DT_REG:
      return EntryKind::kRegular;
    case DT_UNKNOWN:
    case DT_LNK:
      return EntryKind::kUnknown;
    default:
      return EntryKind::kOther;
  }
}

// Forced to the server on a network file system: a cached time stamp could hide a message that
// another machine has just rewritten.
HostEntry statAt(int directoryFd, const char* path) {
  struct statx st;
  HostEntry entry;
  if (::statx(directoryFd, path, AT_STATX_FORCE_SYNC,
              STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_MTIME | STATX_CTIME,
              &st) != 0) {
    return entry;
  }
  entry.exists = true;
  entry.directory = S_ISDIR(st.stx_mode);
  entry.regular = S_ISREG(st.stx_mode);
  entry.readOnly = (st.stx_mode & 0222) == 0;
  entry.mode = st.stx_mode & 07777;
  entry.owner = st.stx_uid;
  entry.group = st.stx_gid;
  entry.times = {nanosecondsOf(st.stx_mtime), nanosecondsOf(st.stx_ctime)};
  return entry;
}

// Opens path in a host mode; the descriptor, or -1 with errno's value in *error (when given).
// *st is the file's status where the open had to take it (the listing did not tell a regular
// file, or a stream), with st_mode 0 otherwise.
int openFile(const std::string& path, HostOpen mode, int* error, EntryKind listed,
             struct stat* st) {
  // Non-blocking, so that a FIFO or a device put where a file was listed cannot hold the open.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  switch (mode) {
    case HostOpen::kRead:
    case HostOpen::kStream:
      flags |= O_RDONLY;
      break;
    case HostOpen::kReadWrite:
      flags |= O_RDWR;
      break;
    case HostOpen::kTruncate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case HostOpen::kTemporary:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (error != nullptr) *error = errno;
    return -1;
  }
  *st = {};
  if (listed != EntryKind::kRegular || mode == HostOpen::kStream) {
    const bool known = ::fstat(fd, st) == 0;
    if (known && mode == HostOpen::kStream && S_ISFIFO(st->st_mode)) {
      // A pipe is read as it comes, waiting for its writer; one without a writer reads as empty.
      ::fcntl(fd, F_SETFL, O_RDONLY);
    } else if (!known || !S_ISREG(st->st_mode)) {
      ::close(fd);
      if (error != nullptr) *error = kNotRegularFile;
      return -1;
    }
  }
  return fd;
}

}  // namespace

ListStatus RealDiskInterface::listDirectory(const std::string& path, std::vector<std::string>* names,
                                            std::vector<EntryKind>* kinds) {
  DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
  if (dir == nullptr) {
    return errno == ENOENT || errno == ENOTDIR ? ListStatus::kNotFound : ListStatus::kFailed;
  }
  names->clear();
  kinds->clear();
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names->emplace_back(entry->d_name);
    kinds->push_back(kindOf(entry->d_type));
  }
  // A listing cut short by an error must not pass for the whole directory.
  const bool whole = errno == 0;
  ::closedir(dir);
  return whole ? ListStatus::kListed : ListStatus::kFailed;
}

RealDiskInterface::~RealDiskInterface() {
  if (statDirectoryFd_ >= 0) ::close(statDirectoryFd_);
}

HostEntry RealDiskInterface::stat(const std::string& path) { return statAt(AT_FDCWD, path.c_str()); }

HostEntry RealDiskInterface::statEntry(const std::string& directory, const std::string& name) {
  if (statDirectoryFd_ < 0 || directory != statDirectory_) {
    if (statDirectoryFd_ >= 0) ::close(statDirectoryFd_);
    statDirectoryFd_ = ::open(directory.empty() ? "." : directory.c_str(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
    statDirectory_ = directory;
    if (statDirectoryFd_ < 0) return stat(joinHostPath(directory, name));
  }
  return statAt(statDirectoryFd_, name.c_str());
}

std::unique_ptr<File> RealDiskInterface::open(const std::string& path, HostOpen mode, int* error,
                                              EntryKind listed) {
  struct stat st;
  if (mode == HostOpen::kTemporary) {
    // The file exists from the open on: it is remembered before any signal can end the run.
    const SignalsHeld held;
    const int fd = openFile(path, mode, error, listed, &st);
    if (fd < 0) return nullptr;
    rememberTemporaryFile(path);
    return std::make_unique<PosixFile>(fd, st);
  }
  const int fd = openFile(path, mode, error, listed, &st);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFile>(fd, st);
}

int64_t RealDiskInterface::readFront(const std::string& path, EntryKind listed, void* buffer,
                                     size_t size) {
  struct stat st;
  const int fd = openFile(path, HostOpen::kRead, nullptr, listed, &st);
  if (fd < 0) return -1;
  const int64_t n = readFrom(fd, 0, buffer, size);
  ::close(fd);
  return n;
}

bool RealDiskInterface::remove(const std::string& path) {
  const bool removed = ::unlink(path.c_str()) == 0;
  forgetTemporaryFile(path);
  return removed;
}

bool RealDiskInterface::rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  forgetTemporaryFile(from);
  return true;
}

bool RealDiskInterface::syncDirectory(const std::string& path) {
  const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

std::unique_ptr<File> RealDiskInterface::createUnnamed(const std::string& directory) {
  // Without /proc such a file could never be given its name.
  static const bool canLink = ::access("/proc/self/fd", X_OK) == 0;
  if (!canLink) return nullptr;
  const int fd = ::open(directory.empty() ? "." : directory.c_str(),
                        O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat empty {};
  empty.st_mode = S_IFREG | 0666;
  return std::make_unique<PosixFile>(fd, empty);
}

uint64_t RealDiskInterface::uniqueNumber() {
  uint64_t number = 0;
  if (::getrandom(&number, sizeof number, GRND_NONBLOCK) == sizeof number) return number;
  // No randomness yet (early at boot): the time and the process, which still differ between
  // the runs that could meet.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000007u ^ static_cast<uint64_t>(now.tv_nsec) ^
         static_cast<uint64_t>(::getpid()) << 32;
}

int64_t RealDiskInterface::steadyNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return nanosecondsOf(now);
}

}  // namespace korvale
