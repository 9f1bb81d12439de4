#include "dos/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text/text.h"

namespace korvale {

namespace {

// Listings kept: at most this many, and beyond the newest only while they hold no more names
// than this in all, so that memory does not grow with the size of the areas.
constexpr size_t kListingsKept = 8;
constexpr size_t kNamesKept = 4096;
constexpr size_t kDirectoriesKept = 8;
// Lookups without an exact match in one listing that search it from the start before its
// folded names are made.
constexpr size_t kScansBeforeFolding = 4;

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = upperAscii(c);
  return out;
}

// The first eight bytes of a text as a big-endian number, the rest zero: such numbers are in
// the order of the texts' bytes as far as those eight go.
uint64_t prefixKey(std::string_view text) {
  uint8_t bytes[8] = {};
  std::memcpy(bytes, text.data(), std::min<size_t>(text.size(), sizeof bytes));
  uint64_t key = 0;
  for (const uint8_t byte : bytes) key = key << 8 | byte;
  return key;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string parentOf(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

// The host mode of a DOS mode that opens an existing file.
HostOpen hostModeOf(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return HostOpen::kRead;
    case OpenMode::kStream:
      return HostOpen::kStream;
    default:
      return HostOpen::kReadWrite;
  }
}

// The target of a replacement written in place: the new bytes go over the old ones, and
// commit sets the length last, so that a run ended before leaves old bytes where new ones
// were not yet written, never a file cut short.
class WrittenInPlace : public File {
 public:
  explicit WrittenInPlace(std::unique_ptr<File> target) : target_(std::move(target)) {}

  int64_t length() override { return target_->length(); }
  int64_t readAt(uint64_t offset, void* buffer, size_t size) override {
    return target_->readAt(offset, buffer, size);
  }
  bool writeAt(uint64_t offset, const void* buffer, size_t size) override {
    if (!target_->writeAt(offset, buffer, size)) return false;
    end_ = std::max<uint64_t>(end_, offset + size);
    return true;
  }
  bool readOnly() override { return target_->readOnly(); }
  bool sync() override { return target_->sync(); }
  bool setLength(uint64_t length) override { return target_->setLength(length); }

  // Where the last of the bytes written ends: the new file's length.
  uint64_t end() const { return end_; }

 private:
  std::unique_ptr<File> target_;
  uint64_t end_ = 0;
};

}  // namespace

DosFiles::DosFiles(DiskInterface& disk, DriveMap drives)
    : disk_(disk), drives_(std::move(drives)) {}

std::vector<uint32_t> DosFiles::SortedTexts::sort() {
  std::vector<std::pair<uint64_t, uint32_t>> order(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    order[i] = {prefixKey(texts[i]), static_cast<uint32_t>(i)};
  }
  std::sort(order.begin(), order.end(), [this](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    const int bytes = texts[a.second].compare(texts[b.second]);
    return bytes != 0 ? bytes < 0 : a.second < b.second;
  });
  keys.resize(order.size());
  std::vector<uint32_t> from(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    keys[i] = order[i].first;
    from[i] = order[i].second;
  }
  // The texts move into place in cycles, without a second copy of them.
  std::vector<uint32_t> pending = from;
  for (size_t i = 0; i < pending.size(); ++i) {
    if (pending[i] == i) continue;
    std::string first = std::move(texts[i]);
    size_t to = i;
    while (pending[to] != i) {
      const size_t next = pending[to];
      texts[to] = std::move(texts[next]);
      pending[to] = static_cast<uint32_t>(to);
      to = next;
    }
    texts[to] = std::move(first);
    pending[to] = static_cast<uint32_t>(to);
  }
  return from;
}

size_t DosFiles::SortedTexts::find(std::string_view text) const {
  const auto [low, high] = std::equal_range(keys.begin(), keys.end(), prefixKey(text));
  // Texts sharing their first eight bytes are in byte order among themselves.
  const auto first = texts.begin() + (low - keys.begin());
  const auto last = texts.begin() + (high - keys.begin());
  const auto it = std::lower_bound(first, last, text,
                                   [](const std::string& t, std::string_view v) { return t < v; });
  return it != last && *it == text ? static_cast<size_t>(it - texts.begin()) : texts.size();
}

std::string DosFiles::naivePath(const DosPathParts& parts, size_t count) const {
  // Built in place: every message the programs open passes through here.
  std::string path = parts.root;
  for (size_t i = 0; i < count; ++i) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += parts.names[i];
  }
  return path;
}

DosFiles::Listing* DosFiles::keptListing(const std::string& directory) {
  for (auto it = listings_.begin(); it != listings_.end(); ++it) {
    if (it->directory != directory) continue;
    listings_.splice(listings_.begin(), listings_, it);
    return &listings_.front();
  }
  return nullptr;
}

DosFiles::Listing* DosFiles::listing(const std::string& directory, ListStatus* status) {
  *status = ListStatus::kListed;
  if (Listing* kept = keptListing(directory)) return kept;
  Listing entry;
  entry.directory = directory;
  std::vector<EntryKind> kinds;
  *status = disk_.listDirectory(directory.empty() ? "." : directory, &entry.names.texts, &kinds);
  if (*status != ListStatus::kListed) return nullptr;
  const std::vector<uint32_t> from = entry.names.sort();
  entry.kinds.resize(from.size());
  for (size_t i = 0; i < from.size(); ++i) entry.kinds[i] = kinds[from[i]];
  listings_.push_front(std::move(entry));
  size_t names = 0;
  for (const Listing& l : listings_) names += l.names.texts.size();
  while (listings_.size() > 1 && (listings_.size() > kListingsKept || names > kNamesKept)) {
    names -= listings_.back().names.texts.size();
    listings_.pop_back();
  }
  return &listings_.front();
}

const std::string* DosFiles::knownDirectory(const std::string& naiveDirectory) {
  for (auto it = directories_.begin(); it != directories_.end(); ++it) {
    if (it->first != naiveDirectory) continue;
    directories_.splice(directories_.begin(), directories_, it);
    return &directories_.front().second;
  }
  return nullptr;
}

void DosFiles::noteDirectory(const std::string& naiveDirectory, const std::string& directory) {
  if (directory == naiveDirectory || knownDirectory(naiveDirectory) != nullptr) return;
  directories_.emplace_front(naiveDirectory, directory);
  if (directories_.size() > kDirectoriesKept) directories_.pop_back();
}

void DosFiles::forget(const std::string& hostPath) {
  const std::string directory = parentOf(hostPath);
  listings_.remove_if([&](const Listing& l) { return l.directory == directory; });
}

std::string DosFiles::lookUp(const std::string& directory, const std::string& name,
                             EntryKind* kind) {
  EntryKind unused;
  if (kind == nullptr) kind = &unused;
  *kind = EntryKind::kUnknown;
  if (name == "." || name == "..") return name;
  ListStatus status;
  Listing* entries = listing(directory, &status);
  if (entries == nullptr) return name;
  const std::vector<std::string>& names = entries->names.texts;
  auto found = [&](size_t at) -> const std::string& {
    *kind = entries->kinds[at];
    return names[at];
  };
  if (const size_t at = entries->names.find(name); at < names.size()) return found(at);
  if (!entries->foldedMade && ++entries->caseBlindLookups <= kScansBeforeFolding) {
    // The first in byte order that matches.
    for (size_t at = 0; at < names.size(); ++at) {
      if (equalsNoCase(names[at], name)) return found(at);
    }
    return name;
  }
  if (!entries->foldedMade) {
    // Among names equal but for case the first in byte order comes first, as the names are
    // in that order and the sort keeps it.
    entries->foldedNames.texts.reserve(names.size());
    for (const std::string& n : names) entries->foldedNames.texts.push_back(folded(n));
    entries->foldedFrom = entries->foldedNames.sort();
    entries->foldedMade = true;
  }
  const size_t at = entries->foldedNames.find(folded(name));
  return at < names.size() ? found(entries->foldedFrom[at]) : name;
}

std::string DosFiles::resolveParts(const DosPathParts& parts, size_t count) {
  std::string path = parts.root;
  for (size_t i = 0; i < count; ++i) path = joinHostPath(path, lookUp(path, parts.names[i]));
  return path;
}

std::string DosFiles::resolve(std::string_view dosPath) {
  const DosPathParts parts = splitDosPath(dosPath, drives_);
  return resolveParts(parts, parts.names.size());
}

bool DosFiles::isDirectory(std::string_view dosPath) {
  return disk_.stat(resolve(dosPath)).directory;
}

std::unique_ptr<File> DosFiles::open(std::string_view dosPath, OpenMode mode) {
  const DosPathParts parts = splitDosPath(dosPath, drives_);
  if (parts.names.empty()) return nullptr;
  if (mode == OpenMode::kCreate) {
    const std::string path = resolveParts(parts, parts.names.size());
    const HostEntry entry = disk_.stat(path);
    if (entry.readOnly || (entry.exists && !entry.regular)) return nullptr;
    auto file = disk_.open(path, HostOpen::kTruncate, nullptr, EntryKind::kUnknown);
    if (file != nullptr && !entry.exists) forget(path);
    return file;
  }
  const HostOpen hostMode = hostModeOf(mode);
  auto checked = [mode](std::unique_ptr<File> file) -> std::unique_ptr<File> {
    if (file != nullptr && mode == OpenMode::kUpdate && file->readOnly()) return nullptr;
    return file;
  };
  const size_t last = parts.names.size() - 1;
  const std::string naiveDirectory = naivePath(parts, last);
  const std::string* known = knownDirectory(naiveDirectory);
  std::string directory = known != nullptr ? *known : naiveDirectory;
  std::string tried;  // a path opened in vain already
  if (known == nullptr && keptListing(directory) == nullptr) {
    // Names as DOS formed them usually match exactly, which needs no directory listing.
    tried = joinHostPath(naiveDirectory, parts.names[last]);
    int error = 0;
    auto file = disk_.open(tried, hostMode, &error, EntryKind::kUnknown);
    if (file != nullptr || (error != ENOENT && error != ENOTDIR)) return checked(std::move(file));
    directory = resolveParts(parts, last);
    noteDirectory(naiveDirectory, directory);
  }
  EntryKind kind;
  const std::string path = joinHostPath(directory, lookUp(directory, parts.names[last], &kind));
  // A pipe is the one kind of entry besides a file that a stream may read.
  if (path == tried || (kind == EntryKind::kOther && mode != OpenMode::kStream)) return nullptr;
  return checked(disk_.open(path, hostMode, nullptr, kind));
}

bool DosFiles::remove(std::string_view dosPath, HostEntry* was) {
  const std::string path = resolve(dosPath);
  const HostEntry entry = disk_.stat(path);
  if (was != nullptr) *was = entry;
  if (!entry.exists || entry.directory || entry.readOnly) return false;
  forget(path);
  return disk_.remove(path);
}

bool DosFiles::findFiles(std::string_view dosPattern, std::vector<std::string>* names) {
  names->clear();
  return forEachFile(dosPattern,
                     [names](const std::string& name, EntryKind) { names->push_back(name); }) ==
         ListStatus::kListed;
}

ListStatus DosFiles::forEachFile(
    std::string_view dosPattern,
    const std::function<void(const std::string& name, EntryKind kind)>& visit,
    std::string* hostDirectory) {
  DosPathParts parts = splitDosPath(dosPattern, drives_);
  if (parts.names.empty()) return ListStatus::kNotFound;
  const std::string pattern = folded(parts.names.back());
  parts.names.pop_back();
  const size_t star = pattern.find('*');
  if (star == std::string::npos) return ListStatus::kNotFound;
  const std::string prefix = pattern.substr(0, star);
  const std::string suffix = pattern.substr(star + 1);
  const std::string directory = resolveParts(parts, parts.names.size());
  ListStatus status;
  const Listing* entries = listing(directory, &status);
  if (entries == nullptr) return status;
  // The files of the directory are opened next, by the names DOS forms.
  noteDirectory(naivePath(parts, parts.names.size()), directory);
  if (hostDirectory != nullptr) *hostDirectory = directory;
  for (size_t i = 0; i < entries->names.texts.size(); ++i) {
    const std::string& name = entries->names.texts[i];
    if (name.size() >= prefix.size() + suffix.size() && startsWithNoCase(name, prefix) &&
        endsWithNoCase(name, suffix)) {
      visit(name, entries->kinds[i]);
    }
  }
  return ListStatus::kListed;
}

int64_t DosFiles::readListed(const std::string& hostPath, EntryKind kind, void* buffer,
                             size_t size) {
  if (kind == EntryKind::kOther) return -1;
  return disk_.readFront(hostPath, kind, buffer, size);
}

std::string DosFiles::temporaryName(const std::string& targetPath, bool shortName) {
  // Upper case in an 8.3 name, as such a file system keeps it.
  const char* hex = shortName ? "0123456789ABCDEF" : "0123456789abcdef";
  // The short name takes the number's low half.
  uint64_t n = shortName ? disk_.uniqueNumber() << 32 : disk_.uniqueNumber();
  std::string number(shortName ? 8 : 16, '0');
  for (char& c : number) {
    c = hex[n >> 60];
    n <<= 4;
  }
  // "$$$", the DOS programs' mark of a temporary file.
  if (shortName) return joinHostPath(parentOf(targetPath), number + ".$$$");
  const size_t slash = targetPath.rfind('/');
  const std::string name = slash == std::string::npos ? targetPath : targetPath.substr(slash + 1);
  return joinHostPath(parentOf(targetPath), "." + name + "." + number + ".new");
}

DosFiles::Replacement DosFiles::createReplacement(std::string_view dosTarget,
                                                  const HostEntry* like) {
  constexpr int kNameTries = 4;
  Replacement replacement;
  if (like != nullptr) replacement.like = *like;
  const DosPathParts parts = splitDosPath(dosTarget, drives_);
  if (parts.names.empty()) return replacement;
  replacement.targetPath = resolveParts(parts, parts.names.size());
  const HostEntry target = disk_.stat(replacement.targetPath);
  if (target.readOnly || (target.exists && !target.regular)) return replacement;
  replacement.file = disk_.createUnnamed(parentOf(replacement.targetPath));
  if (replacement.file != nullptr) return replacement;
  // A random name, so that runs on other machines sharing the directory never meet.
  int error = 0;
  auto makeTemporary = [&](bool shortName) {
    for (int i = 0; i < kNameTries; ++i) {
      replacement.tempPath = temporaryName(replacement.targetPath, shortName);
      replacement.file =
          disk_.open(replacement.tempPath, HostOpen::kTemporary, &error, EntryKind::kUnknown);
      if (replacement.file != nullptr || error != EEXIST) return;
    }
  };
  makeTemporary(false);
  // A file system that keeps only 8.3 names (msdos, a DOS partition) refuses the hidden one.
  if (replacement.file == nullptr && error == EINVAL) makeTemporary(true);
  if (replacement.file != nullptr) {
    forget(replacement.tempPath);
    return replacement;
  }
  replacement.tempPath.clear();
  if (target.exists && (error == EACCES || error == EPERM)) {
    auto file =
        disk_.open(replacement.targetPath, HostOpen::kReadWrite, nullptr, EntryKind::kUnknown);
    if (file != nullptr) {
      replacement.file = std::make_unique<WrittenInPlace>(std::move(file));
      replacement.inPlace = true;
    }
  }
  return replacement;
}

bool DosFiles::commit(Replacement* replacement) {
  if (replacement->inPlace) {
    auto& written = static_cast<WrittenInPlace&>(*replacement->file);
    const bool done = written.setLength(written.end()) && written.sync();
    replacement->file.reset();
    return done;
  }
  const HostEntry target = disk_.stat(replacement->targetPath);
  // A file that replaces another keeps its mode, owner and group, so that a board shared by
  // several users (root's cron, the board's user, each node's) stays theirs; a new file gets
  // what the run gives (the umask).
  const HostEntry& old = target.exists ? target : replacement->like;
  if (old.exists && old.regular) replacement->file->keepAttributesOf(old);
  // What is on the disk before the rename is what a power cut leaves under the name after it.
  bool done = replacement->file->sync();
  if (done && replacement->tempPath.empty()) {
    replacement->tempPath = temporaryName(replacement->targetPath, false);
    done = replacement->file->link(replacement->tempPath);
    if (!done) replacement->tempPath.clear();
  }
  replacement->file.reset();
  if (!done || target.readOnly || (target.exists && !target.regular) ||
      !disk_.rename(replacement->tempPath, replacement->targetPath)) {
    if (!replacement->tempPath.empty()) disk_.remove(replacement->tempPath);
    return false;
  }
  forget(replacement->targetPath);
  // The new file has its name whatever this answers; only a power cut could still undo it.
  disk_.syncDirectory(parentOf(replacement->targetPath));
  return true;
}

void DosFiles::discard(Replacement* replacement) {
  replacement->file.reset();
  if (!replacement->tempPath.empty()) disk_.remove(replacement->tempPath);
}

}  // namespace korvale
