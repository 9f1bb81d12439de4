/*
 * Keeps a disk in memory for tests. files_ maps normalized paths to shared inodes, directories_
 * holds directory names, and syncedFiles_ holds the names a directory sync last made durable. Each
 * inode has current contents, which VirtualFile handles use, and its contents at its last sync.
 * Every change brackets its work with beginChange and endChange, which count it; on the
 * cutAfter_-th change the power is cut: contents fall back to their synced state, names may too,
 * and later changes fail with EIO. Substring fault lists, byte budgets and hooks let tests fail
 * single calls, and calls_ records operations.
 */
#include "tests/virtual_disk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvale {

namespace {

// Returns the text before the last slash. It gives "" when there is none and "/" for a name right
// under the root, e.g. "a/b" gives "a" and "/a" gives "/".
std::string parentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The path a real disk would follow: "." names go, ".." takes away the name before it (and
// stays at "/"), doubled and trailing separators go.
std::string normal(const std::string& path) {
  const bool absolute = path.starts_with('/');
  std::vector<std::string> names;
  // Using <= processes the piece after the last slash too, e.g. "a//b/./c/" gives "a/b/c" and ""
  // gives "".
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    // ".." pops a real name. A relative path keeps leading ones ("../../x" stays as it is), while
    // an absolute path drops them ("/../x" gives "/x").
    if (name == ".." && !names.empty() && names.back() != "..") {
      names.pop_back();
    } else if (name != ".." || !absolute) {
      names.push_back(name);
    }
  }
  std::string out = absolute ? "/" : "";
  for (const std::string& name : names) {
    // The check avoids a doubled slash right after the root "/".
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
  }
  return out;
}

// Whether the path's last name is a DOS name: up to 8 characters, then up to 3 after one dot.
bool fits83(const std::string& path) {
  // With no slash, rfind's npos plus one wraps to 0, so the whole path is the name. "POSTSCAN.IDX"
  // fits; "a.b.c" and ".x" do not.
  const std::string name = path.substr(path.rfind('/') + 1);
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return !name.empty() && name.size() <= 8;
  return dot > 0 && dot <= 8 && name.size() - dot - 1 <= 3 &&
         name.find('.', dot + 1) == std::string::npos;
}

}  // namespace

// A handle on one inode: reads and writes use its current contents, and each change it makes
// counts toward the disk's power cut.
class VirtualFile : public File {
 public:
  // readOnly_ is fixed from the inode's state when the handle is made.
  VirtualFile(std::string path, std::shared_ptr<VirtualDisk::Inode> inode, VirtualDisk& disk)
      : path_(std::move(path)),
        inode_(std::move(inode)),
        readOnly_(inode_->now.readOnly),
        disk_(disk) {}

  int64_t length() override { return static_cast<int64_t>(bytes().size()); }

  // A read past the end returns 0 and runs no hook. A read larger than readBudget_ fails whole and
  // spends nothing. Otherwise the full length is spent, then endBudget_ may shorten it: with 10
  // left, a 100-byte read returns 10 bytes and later reads return 0.
  int64_t readAt(uint64_t offset, void* buffer, size_t size) override {
    if (offset >= bytes().size()) return 0;
    size_t n = std::min(size, bytes().size() - static_cast<size_t>(offset));
    if (n > disk_.readBudget_) {
      errno = EIO;
      return -1;
    }
    disk_.readBudget_ -= n;
    n = std::min(n, disk_.endBudget_);
    disk_.endBudget_ -= n;
    std::memcpy(buffer, bytes().data() + offset, n);
    if (disk_.afterRead_) disk_.afterRead_(path_);
    return static_cast<int64_t>(n);
  }

  // The call is recorded before the budget check. With shortWrites_, an over-budget write still
  // puts the budget's worth of bytes before failing with ENOSPC.
  bool writeAt(uint64_t offset, const void* buffer, size_t size) override {
    if (!disk_.beginChange()) return false;
    Change change(disk_);
    disk_.calls_.push_back("write " + path_);
    size_t& budget = disk_.writeBudget_;
    if (size > budget) {
      if (disk_.shortWrites_) {
        put(offset, buffer, budget);
        budget = 0;
      }
      errno = ENOSPC;
      return false;
    }
    budget -= size;
    put(offset, buffer, size);
    return true;
  }

  bool readOnly() override { return readOnly_; }

  bool times(FileTimes* out) override {
    *out = inode_->now.times;
    return true;
  }

  bool setModifiedTime(int64_t nanoseconds) override {
    if (!disk_.beginChange()) return false;
    Change change(disk_);
    const int64_t grain = disk_.grain_;
    // Rounds down to a multiple of grain_, also for negative times: with a grain of 10, 23 becomes
    // 20 and -7 becomes -10.
    inode_->now.times.modified = nanoseconds - ((nanoseconds % grain) + grain) % grain;
    inode_->now.times.changed = disk_.fileSystemNow();
    return true;
  }

  bool sync() override {
    if (!disk_.beginChange()) return false;
    Change change(disk_);
    disk_.calls_.push_back("sync " + path_);
    if (disk_.failSyncs_) {
      errno = EIO;
      return false;
    }
    // Only contents become durable here. The name needs syncDirectory.
    inode_->synced = inode_->now;
    return true;
  }

  bool setLength(uint64_t length) override {
    if (!disk_.beginChange()) return false;
    Change change(disk_);
    disk_.calls_.push_back("length " + path_ + " " + std::to_string(length));
    // Pads with zeros or truncates. The times are left as they are.
    inode_->now.bytes.resize(length, '\0');
    return true;
  }

  void keepAttributesOf(const HostEntry& old) override {
    if (!disk_.beginChange()) return;
    Change change(disk_);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", old.mode);
    disk_.calls_.push_back("attributes " + path_ + " " + mode + " " + std::to_string(old.owner) +
                           ":" + std::to_string(old.group));
    inode_->now.mode = old.mode;
    inode_->now.owner = old.owner;
    inode_->now.group = old.group;
  }

  // Gives this inode a name, such as an unnamed file from createUnnamed. It fails with EIO on a
  // linkFaults_ match, EEXIST if a file or directory holds the name, and ENOENT without the parent
  // directory. The new name reaches syncedFiles_ only through syncDirectory.
  bool link(const std::string& path) override {
    if (!disk_.beginChange()) return false;
    Change change(disk_);
    const std::string p = normal(path);
    disk_.calls_.push_back("link " + p);
    for (const std::string& part : disk_.linkFaults_) {
      if (p.find(part) != std::string::npos) {
        errno = EIO;
        return false;
      }
    }
    if (disk_.files_.count(p) != 0 || disk_.directories_.count(p) != 0) {
      errno = EEXIST;
      return false;
    }
    if (disk_.directories_.count(parentOf(p)) == 0) {
      errno = ENOENT;
      return false;
    }
    disk_.files_[p] = inode_;
    path_ = p;
    return true;
  }

 private:
  // Ends a change when it goes out of scope, however the call returns.
  struct Change {
    explicit Change(VirtualDisk& disk) : disk(disk) {}
    // Because endChange runs last, a power cut triggered by this change falls after its effects
    // and can undo them.
    ~Change() { disk.endChange(); }
    VirtualDisk& disk;
  };

  const std::string& bytes() const { return inode_->now.bytes; }

  void put(uint64_t offset, const void* buffer, size_t size) {
    // The times move even for an empty write. Growth pads with zeros: 2 bytes at offset 10 of a
    // 4-byte file leave bytes 4 to 9 zero.
    inode_->now.times.modified = inode_->now.times.changed = disk_.fileSystemNow();
    if (size == 0) return;
    std::string& bytes = inode_->now.bytes;
    if (bytes.size() < offset + size) bytes.resize(offset + size, '\0');
    std::memcpy(bytes.data() + offset, buffer, size);
  }

  std::string path_;
  std::shared_ptr<VirtualDisk::Inode> inode_;
  bool readOnly_;
  VirtualDisk& disk_;
};

// Both states start equal, so a new inode has nothing unsynced in its contents.
std::shared_ptr<VirtualDisk::Inode> VirtualDisk::newInode(std::string bytes, bool readOnly) {
  const int64_t now = fileSystemNow();
  Contents contents{std::move(bytes), FileTimes{now, now}, readOnly, readOnly ? 0444u : 0666u};
  return std::make_shared<Inode>(Inode{contents, contents});
}

// Once the power is off, every change fails with EIO.
bool VirtualDisk::beginChange() {
  if (!off_) return true;
  errno = EIO;
  return false;
}

void VirtualDisk::endChange() {
  if (++changes_ == cutAfter_) powerCut(cutEntries_);
}

// With kUndone, names go back to those last synced, so unsynced creations vanish and renames
// return. The file loop runs after that, so restored names also get their synced contents. Open
// handles share the inodes and see the reverted bytes.
void VirtualDisk::powerCut(UnsyncedEntries entries) {
  if (entries == UnsyncedEntries::kUndone) files_ = syncedFiles_;
  syncedFiles_ = files_;
  for (auto& [path, inode] : files_) inode->now = inode->synced;
  off_ = true;
}

int64_t VirtualDisk::fileSystemNow() const {
  // Uses the same rounding down to grain_ as setModifiedTime.
  const int64_t now = steady_ + fileSystemOffset_;
  return now - ((now % grain_) + grain_) % grain_;
}

FileTimes VirtualDisk::fileTimes(const std::string& path) const {
  const auto it = files_.find(normal(path));
  return it == files_.end() ? FileTimes{} : it->second->now.times;
}

void VirtualDisk::setFileTimes(const std::string& path, FileTimes times) {
  const auto it = files_.find(normal(path));
  // Setting the synced copy too keeps these times through a power cut.
  if (it != files_.end()) it->second->now.times = it->second->synced.times = times;
}

std::string VirtualDisk::keptPath(const std::string& path) { return normal(path); }

// Entering the file in both maps lets it survive a cut. Every ancestor directory is added, e.g.
// "a/b/c" adds "a/b" and "a", and an absolute path stops at "/".
void VirtualDisk::addFile(const std::string& path, std::string bytes, bool readOnly) {
  const std::string p = normal(path);
  files_[p] = syncedFiles_[p] = newInode(std::move(bytes), readOnly);
  for (std::string dir = parentOf(p); !dir.empty(); dir = parentOf(dir)) {
    directories_.insert(dir);
    if (dir == "/") break;
  }
}

void VirtualDisk::addDirectory(const std::string& path) {
  for (std::string dir = normal(path); !dir.empty(); dir = parentOf(dir)) {
    directories_.insert(dir);
    if (dir == "/") break;
  }
}

void VirtualDisk::setAttributes(const std::string& path, uint32_t mode, uint32_t owner,
                                uint32_t group) {
  const auto it = files_.find(normal(path));
  if (it == files_.end()) return;
  for (Contents* c : {&it->second->now, &it->second->synced}) {
    c->mode = mode;
    c->owner = owner;
    c->group = group;
  }
}

std::string VirtualDisk::contents(const std::string& path) const {
  const auto it = files_.find(normal(path));
  return it == files_.end() ? std::string() : it->second->now.bytes;
}

ListStatus VirtualDisk::listDirectory(const std::string& path, std::vector<std::string>* names,
                                      std::vector<EntryKind>* kinds) {
  // "." is keyed as "". The request is logged in listed_ even when it fails, and the output
  // vectors are cleared only on success.
  const std::string dir = path == "." ? "" : normal(path);
  listed_.push_back(dir);
  if (directories_.count(dir) == 0) return ListStatus::kNotFound;
  for (const std::string& part : listingFaults_) {
    if (dir.find(part) != std::string::npos) return ListStatus::kFailed;
  }
  names->clear();
  kinds->clear();
  auto addChild = [&](const std::string& child, EntryKind kind) {
    if (child != dir && parentOf(child) == dir) {
      // Only direct children are listed, with the directory prefix stripped: "msg/fido" under
      // "msg" gives "fido". Directories come back as kOther.
      names->push_back(dir.empty() ? child : child.substr(dir == "/" ? 1 : dir.size() + 1));
      kinds->push_back(kind);
    }
  };
  for (const auto& [name, inode] : files_) addChild(name, EntryKind::kRegular);
  for (const std::string& name : directories_) {
    if (!name.empty() && name != "." && name != "/") addChild(name, EntryKind::kOther);
  }
  // The names are taken before the hook runs, which may take the directory away.
  if (afterListing_) afterListing_(dir);
  return ListStatus::kListed;
}

// A file entry wins over a directory of the same name. Directories carry no times or mode.
HostEntry VirtualDisk::stat(const std::string& path) {
  HostEntry entry;
  const std::string p = normal(path);
  if (const auto it = files_.find(p); it != files_.end()) {
    const Contents& c = it->second->now;
    entry.exists = entry.regular = true;
    entry.readOnly = c.readOnly;
    entry.times = c.times;
    entry.mode = c.mode;
    entry.owner = c.owner;
    entry.group = c.group;
  } else if (directories_.count(p) != 0) {
    entry.exists = entry.directory = true;
  }
  return entry;
}

// Checks run in order: open faults for any mode, directories, kTemporary on an existing file, then
// a missing file for a non-changing mode. Only kTemporary and kTruncate count as a change, and
// endChange runs even when creation fails. A created name is absent from syncedFiles_, so a
// kUndone cut drops it.
std::unique_ptr<File> VirtualDisk::open(const std::string& path, HostOpen mode, int* error,
                                        EntryKind) {
  const std::string p = normal(path);
  auto fail = [&](int code) -> std::unique_ptr<File> {
    if (error != nullptr) *error = code;
    return nullptr;
  };
  for (const auto& [part, code] : openFaults_) {
    if (p.find(part) != std::string::npos) return fail(code);
  }
  if (directories_.count(p) != 0) return fail(kNotRegularFile);
  auto it = files_.find(p);
  if (it != files_.end() && mode == HostOpen::kTemporary) return fail(EEXIST);
  const bool changes = mode == HostOpen::kTemporary || mode == HostOpen::kTruncate;
  if (it == files_.end() && !changes) return fail(ENOENT);
  if (!changes) return std::make_unique<VirtualFile>(p, it->second, *this);
  if (!beginChange()) return fail(EIO);
  std::unique_ptr<File> file = [&]() -> std::unique_ptr<File> {
    if (it == files_.end()) {
      if (directories_.count(parentOf(p)) == 0) return fail(ENOENT);
      if (only83Names_ && !fits83(p)) return fail(EINVAL);
      it = files_.emplace(p, newInode("", false)).first;
    } else {
      it->second->now.bytes.clear();
      it->second->now.times.modified = it->second->now.times.changed = fileSystemNow();
    }
    return std::make_unique<VirtualFile>(p, it->second, *this);
  }();
  endChange();
  return file;
}

// This counts as a change even when nothing matched. syncedFiles_ keeps the name, so a kUndone cut
// brings the file back.
bool VirtualDisk::remove(const std::string& path) {
  if (!beginChange()) return false;
  const bool removed = files_.erase(normal(path)) != 0;
  endChange();
  return removed;
}

// Faults and the 8.3 rule are checked on the destination only, and any file there is replaced. The
// change counts even when the rename fails.
bool VirtualDisk::rename(const std::string& from, const std::string& to) {
  if (!beginChange()) return false;
  const bool renamed = [&] {
    for (const std::string& part : renameFaults_) {
      if (normal(to).find(part) != std::string::npos) return false;
    }
    if (only83Names_ && !fits83(normal(to))) return false;
    const auto it = files_.find(normal(from));
    if (it == files_.end()) return false;
    const std::shared_ptr<Inode> inode = it->second;
    inode->now.times.changed = fileSystemNow();
    files_.erase(it);
    files_[normal(to)] = inode;
    calls_.push_back("rename " + normal(from) + " " + normal(to));
    return true;
  }();
  endChange();
  return renamed;
}

// Returns nullptr without unnamedFiles_, after a cut, or for a missing directory, which still
// counts a change. The file stays nameless until link.
std::unique_ptr<File> VirtualDisk::createUnnamed(const std::string& directory) {
  if (!unnamedFiles_ || !beginChange()) return nullptr;
  std::unique_ptr<File> file;
  if (directories_.count(normal(directory)) != 0) {
    file = std::make_unique<VirtualFile>("", newInode("", false), *this);
  }
  endChange();
  return file;
}

uint64_t VirtualDisk::uniqueNumber() { return ++uniqueNumbers_; }

// Makes the synced names of this directory's direct children match the current ones, e.g. after
// renaming a to b, b survives a kUndone cut.
bool VirtualDisk::syncDirectory(const std::string& path) {
  if (!beginChange()) return false;
  const std::string dir = normal(path);
  calls_.push_back("sync directory " + dir);
  std::erase_if(syncedFiles_, [&](const auto& entry) { return parentOf(entry.first) == dir; });
  for (const auto& [name, inode] : files_) {
    if (parentOf(name) == dir) syncedFiles_[name] = inode;
  }
  endChange();
  return true;
}

// This is not a change and works after a cut. A path lies below the root when the root's text is
// followed by "/", so "msg" leaves "msgs/x". The root keys stay in directories_.
void VirtualDisk::removeTree(const std::string& path) {
  const std::string root = normal(path);
  const auto below = [&](const std::string& p) {
    return p == root || (p.size() > root.size() && p.compare(0, root.size(), root) == 0 &&
                         (root == "/" || p[root.size()] == '/'));
  };
  std::erase_if(files_, [&](const auto& entry) { return below(entry.first); });
  std::erase_if(syncedFiles_, [&](const auto& entry) { return below(entry.first); });
  std::erase_if(directories_,
                [&](const std::string& d) { return below(d) && d != "" && d != "." && d != "/"; });
}

// These are the current names, not the synced ones.
std::vector<std::string> VirtualDisk::filePaths() const {
  std::vector<std::string> paths;
  for (const auto& [name, inode] : files_) paths.push_back(name);
  return paths;
}

}  // namespace korvale
