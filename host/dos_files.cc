/*
 * Maps DOS paths onto the host disk without regard to case. splitDosPath and the DriveMap turn a
 * path into a root and names, and each name is then matched against a cached, sorted listing of
 * the directory built so far: an exact match first, then a case-folded one. Up to eight listings
 * are kept, most recently used first. Each create, remove or rename done here drops the cached
 * listing of the directory it touches. open tries the path as written before it lists anything,
 * and a Replacement is written as a temporary file beside its target and then renamed over it by
 * commit.
 */
#include "host/dos_files.h"

#include <algorithm>
#include <cerrno>

#include "common/text.h"

namespace korvale {

namespace {

// When a ninth directory is listed, the least recently used listing is dropped.
constexpr size_t kListingsKept = 8;

// Folds ASCII letters to upper case, which is the key for every comparison that ignores case.
std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = upperAscii(c);
  return out;
}

// "a/b" gives "a", "/x" gives "/", and a bare "x" gives "", which listing() reads as ".".
std::string parentOf(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

}  // namespace

DosFiles::DosFiles(DiskInterface& disk, DriveMap drives)
    : disk_(disk), drives_(std::move(drives)) {}

std::string DosFiles::naivePath(const DosPathParts& parts) const {
  std::string path = parts.root;
  for (const std::string& name : parts.names) path = joinHostPath(path, name);
  return path;
}

// A cached listing that is found is spliced to the front without a copy. Because the cache is a
// std::list, a returned pointer stays valid until that entry is popped or forgotten.
const DosFiles::Listing* DosFiles::listing(const std::string& directory) {
  for (auto it = listings_.begin(); it != listings_.end(); ++it) {
    if (it->directory != directory) continue;
    listings_.splice(listings_.begin(), listings_, it);
    return &listings_.front();
  }
  Listing entry;
  entry.directory = directory;
  if (!disk_.listDirectory(directory.empty() ? "." : directory, &entry.names)) return nullptr;
  // names is sorted for the exact binary search in lookUp. foldedNames pairs each folded name with
  // its index into names.
  std::sort(entry.names.begin(), entry.names.end());
  entry.foldedNames.reserve(entry.names.size());
  for (size_t i = 0; i < entry.names.size(); ++i) {
    entry.foldedNames.emplace_back(folded(entry.names[i]), i);
  }
  // Stable, so that among names equal but for case the first in byte order comes first.
  std::stable_sort(entry.foldedNames.begin(), entry.foldedNames.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Example: "README" sorts before "readme", so the stable sort keeps it first in the folded
  // order, and lookUp picks it.
  listings_.push_front(std::move(entry));
  if (listings_.size() > kListingsKept) listings_.pop_back();
  return &listings_.front();
}

// Drops the listing of the file's parent directory, so the next lookup sees a name that was
// created or removed.
void DosFiles::forget(const std::string& hostPath) {
  const std::string directory = parentOf(hostPath);
  listings_.remove_if([&](const Listing& l) { return l.directory == directory; });
}

// Returns the exact name if it exists, otherwise the first case-folded match, otherwise the name
// as given. Asking for "msgarea.qor" where "MSGAREA.QOR" exists gives "MSGAREA.QOR". A missing
// name keeps the DOS spelling, which is the name a new file gets.
std::string DosFiles::lookUp(const std::string& directory, const std::string& name) {
  if (name == "." || name == "..") return name;
  const Listing* entries = listing(directory);
  if (entries == nullptr) return name;
  if (std::binary_search(entries->names.begin(), entries->names.end(), name)) return name;
  const std::string key = folded(name);
  const auto it = std::lower_bound(entries->foldedNames.begin(), entries->foldedNames.end(), key,
                                   [](const auto& e, const std::string& k) { return e.first < k; });
  if (it != entries->foldedNames.end() && it->first == key) return entries->names[it->second];
  return name;
}

// Each name is looked up in the path resolved so far, so "MAIL" can lead into a host directory
// named "mail".
std::string DosFiles::resolveParts(const DosPathParts& parts) {
  std::string path = parts.root;
  for (const std::string& name : parts.names) path = joinHostPath(path, lookUp(path, name));
  return path;
}

std::string DosFiles::resolve(std::string_view dosPath) {
  return resolveParts(splitDosPath(dosPath, drives_));
}

std::unique_ptr<File> DosFiles::open(std::string_view dosPath, OpenMode mode) {
  const DosPathParts parts = splitDosPath(dosPath, drives_);
  if (parts.names.empty()) return nullptr;
  // A create always resolves first, so an existing file that differs only in case is truncated
  // instead of gaining a sibling. A name that did not exist before makes the cached listing stale.
  if (mode == OpenMode::kCreate) {
    const std::string path = resolveParts(parts);
    const HostEntry entry = disk_.stat(path);
    if (entry.readOnly) return nullptr;
    auto file = disk_.open(path, HostOpen::kTruncate, nullptr);
    if (file != nullptr && !entry.exists) forget(path);
    return file;
  }
  const HostOpen hostMode = mode == OpenMode::kRead ? HostOpen::kRead : HostOpen::kReadWrite;
  // Names as DOS formed them usually match exactly, which needs no directory listing.
  const std::string naive = naivePath(parts);
  int error = 0;
  auto file = disk_.open(naive, hostMode, &error);
  // Only "not found" falls back to the listing. Any other error is returned as a failure without
  // listing the directory.
  if (file == nullptr && (error == ENOENT || error == ENOTDIR)) {
    const std::string path = resolveParts(parts);
    // An identical path would only fail again, so it is not retried.
    if (path != naive) file = disk_.open(path, hostMode, nullptr);
  }
  // kUpdate refuses a file whose permission bits forbid writing, even when the host open itself
  // succeeded.
  if (file != nullptr && mode == OpenMode::kUpdate && file->readOnly()) return nullptr;
  return file;
}

bool DosFiles::remove(std::string_view dosPath) {
  const std::string path = resolve(dosPath);
  const HostEntry entry = disk_.stat(path);
  // Missing files, directories and read-only files are refused before anything is removed.
  if (!entry.exists || entry.directory || entry.readOnly) return false;
  forget(path);
  return disk_.remove(path);
}

// The last name must contain a star. The first star splits it into a literal prefix and suffix, so
// "*.IDX" matches every name ending in ".IDX". The length test keeps "AB*B" from matching "AB".
// Matches are returned in their host spelling, sorted.
bool DosFiles::findFiles(std::string_view dosPattern, std::vector<std::string>* names) {
  names->clear();
  DosPathParts parts = splitDosPath(dosPattern, drives_);
  if (parts.names.empty()) return false;
  const std::string pattern = folded(parts.names.back());
  parts.names.pop_back();
  const size_t star = pattern.find('*');
  if (star == std::string::npos) return false;
  const std::string prefix = pattern.substr(0, star);
  const std::string suffix = pattern.substr(star + 1);
  const Listing* entries = listing(resolveParts(parts));
  if (entries == nullptr) return false;
  for (const auto& [name, index] : entries->foldedNames) {
    if (name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) &&
        name.ends_with(suffix)) {
      names->push_back(entries->names[index]);
    }
  }
  std::sort(names->begin(), names->end());
  return true;
}

// With no names, or a read-only target, the Replacement comes back without a file.
DosFiles::Replacement DosFiles::createReplacement(std::string_view dosTarget) {
  Replacement replacement;
  const DosPathParts parts = splitDosPath(dosTarget, drives_);
  if (parts.names.empty()) return replacement;
  replacement.targetPath = resolveParts(parts);
  if (disk_.stat(replacement.targetPath).readOnly) return replacement;
  // A name of our own that no other running program uses; the exclusive create makes sure.
  const std::string base = parentOf(replacement.targetPath);
  // A target "MSGAREA.QOR" gives stems such as ".MSGAREA.QOR.new0". EEXIST moves on to the next
  // number, up to 100 tries, and any other error stops the search.
  const std::string stem = joinHostPath(base, "." + parts.names.back() + ".new");
  for (int attempt = 0; attempt < 100 && replacement.file == nullptr; ++attempt) {
    replacement.tempPath = stem + std::to_string(attempt);
    int error = 0;
    replacement.file = disk_.open(replacement.tempPath, HostOpen::kExclusive, &error);
    if (replacement.file == nullptr && error != EEXIST) break;
  }
  if (replacement.file != nullptr) forget(replacement.tempPath);
  return replacement;
}

// The file is closed before the rename. A read-only target or a failed rename removes the
// temporary file and returns false.
bool DosFiles::commit(Replacement* replacement) {
  replacement->file.reset();
  if (disk_.stat(replacement->targetPath).readOnly ||
      !disk_.rename(replacement->tempPath, replacement->targetPath)) {
    disk_.remove(replacement->tempPath);
    return false;
  }
  forget(replacement->targetPath);
  return true;
}

void DosFiles::discard(Replacement* replacement) {
  replacement->file.reset();
  // tempPath can be set even when no file was opened, so the remove may find nothing to delete.
  if (!replacement->tempPath.empty()) disk_.remove(replacement->tempPath);
}

}  // namespace korvale
