/*
 * Implements DosFiles by splitting each DOS path with splitDosPath and handing the parts to
 * PathResolver, which looks names up through the ListingCache. Every operation that adds or
 * removes a directory entry tells the cache to forget that directory's listing, so later lookups
 * and searches see the change. CaseMappedDirectories remembers which host directory a directory
 * path, as DOS spelled it, resolved to. With that, open can skip both the trial open and the
 * relisting for later names there.
 */
#include "dos/dos_files.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "dos/find_pattern.h"

namespace korvale {

// resolver_ is built on listings_, which the member order in the class constructs first.
DosFiles::DosFiles(DiskInterface& disk, DriveMap drives)
    : disk_(disk),
      drives_(std::move(drives)),
      listings_(disk),
      resolver_(listings_),
      replacements_(disk) {}

std::string DosFiles::resolve(std::string_view dosPath) {
  const DosPathParts parts = splitDosPath(dosPath, drives_);
  return resolver_.resolve(parts, parts.names.size());
}

bool DosFiles::isDirectory(std::string_view dosPath) {
  return disk_.stat(resolve(dosPath)).directory;
}

std::unique_ptr<File> DosFiles::open(std::string_view dosPath, OpenMode mode) {
  const DosPathParts parts = splitDosPath(dosPath, drives_);
  // A path with no names, such as "C:" alone, names no file.
  if (parts.names.empty()) return nullptr;
  if (mode == OpenMode::kCreate) {
    const std::string path = resolver_.resolve(parts, parts.names.size());
    const HostEntry entry = disk_.stat(path);
    // The one stat decides both whether DOS permits truncating (a read-only file refuses) and
    // whether the open adds a new entry.
    if (!mayMakeAnew(entry)) return nullptr;
    auto file = disk_.open(path, HostOpen::kTruncate, nullptr, EntryKind::kUnknown);
    // Only a new entry changes the directory; truncating an existing one, possibly of another case
    // as the resolver matched it, leaves the listing valid.
    if (file != nullptr && !entry.exists) listings_.forget(hostDirectoryOf(path));
    return file;
  }
  const HostOpen hostMode = hostOpenOf(mode);
  const size_t last = parts.names.size() - 1;
  const std::string naiveDirectory = pathAsGiven(parts, last);
  const std::string* known = caseMapped_.find(naiveDirectory);
  std::string directory = known != nullptr ? *known : naiveDirectory;
  std::string tried;  // a path opened in vain already
  // The trial open is made only when this spelling has neither a mapping nor a kept listing; with
  // either, lookUp answers from the listing.
  if (known == nullptr && listings_.kept(directory) == nullptr) {
    // Names as DOS formed them usually match exactly, which needs no directory listing.
    tried = joinHostPath(naiveDirectory, parts.names[last]);
    int error = 0;
    auto file = disk_.open(tried, hostMode, &error, EntryKind::kUnknown);
    // Any error other than a missing name or a non-directory on the way means the entry is there
    // but refused, so the outcome is returned rather than retried through a listing.
    if (file != nullptr || (error != ENOENT && error != ENOTDIR)) {
      return admittedIn(mode, std::move(file));
    }
    directory = resolver_.resolve(parts, last);
    // Noted so the next name opened under this spelling goes straight to the listing: fifty opens
    // of MSGS\N.MSG list the root and msgs once each.
    caseMapped_.note(naiveDirectory, directory);
  }
  EntryKind kind;
  const std::string path =
      joinHostPath(directory, resolver_.lookUp(directory, parts.names[last], &kind));
  // When the directory and the name both resolve to their spellings as given, path equals the one
  // the trial open already failed on, so it is not opened twice.
  if (path == tried || !listedKindOpens(kind, mode)) return nullptr;
  return admittedIn(mode, disk_.open(path, hostMode, nullptr, kind));
}

bool DosFiles::remove(std::string_view dosPath, HostEntry* was) {
  const std::string path = resolve(dosPath);
  const HostEntry entry = disk_.stat(path);
  if (was != nullptr) *was = entry;
  if (!mayDelete(entry)) return false;
  const std::string directory = hostDirectoryOf(path);
  // The listing is dropped before the delete is tried, so it goes even when the delete fails.
  listings_.forget(directory);
  if (!disk_.remove(path)) return false;
  // On the disk when this returns, as a replacement is at its commit: a power cut cannot
  // bring back an index of messages that are gone.
  disk_.syncDirectory(directory);
  return true;
}

ListStatus DosFiles::forEachFile(
    std::string_view dosPattern,
    const std::function<void(const std::string& name, EntryKind kind)>& visit,
    std::string* hostDirectory) {
  DosPathParts parts = splitDosPath(dosPattern, drives_);
  if (parts.names.empty()) return ListStatus::kNotFound;
  const std::optional<FindPattern> pattern = FindPattern::parse(parts.names.back());
  if (!pattern) return ListStatus::kNotFound;
  parts.names.pop_back();
  const std::string directory = resolver_.resolve(parts, parts.names.size());
  ListStatus status;
  const DirectoryListing* listing = listings_.listing(directory, &status);
  if (listing == nullptr) return status;
  // The files of the directory are opened next, by the names DOS forms.
  caseMapped_.note(pathAsGiven(parts, parts.names.size()), directory);
  if (hostDirectory != nullptr) *hostDirectory = directory;
  for (size_t i = 0; i < listing->size(); ++i) {
    if (pattern->matches(listing->name(i))) visit(listing->name(i), listing->kind(i));
  }
  return ListStatus::kListed;
}

int64_t DosFiles::readListed(const std::string& hostPath, EntryKind kind, void* buffer,
                             size_t size) {
  // A kind the listing already rules out, such as a directory it reported as kOther, gives -1
  // without touching the disk.
  if (!listedKindOpens(kind, OpenMode::kRead)) return -1;
  return disk_.readFront(hostPath, kind, buffer, size);
}

DosFiles::Replacement DosFiles::createReplacement(std::string_view dosTarget,
                                                  const HostEntry* like) {
  const DosPathParts parts = splitDosPath(dosTarget, drives_);
  if (parts.names.empty()) return {};
  Replacement replacement =
      replacements_.create(resolver_.resolve(parts, parts.names.size()), like);
  if (!replacement.tempPath.empty()) listings_.forget(hostDirectoryOf(replacement.targetPath));
  return replacement;
}

bool DosFiles::commit(Replacement* replacement) {
  const bool done = replacements_.commit(replacement);
  // Forgotten whether or not the commit succeeded, since either outcome can change the directory's
  // entries.
  listings_.forget(hostDirectoryOf(replacement->targetPath));
  return done;
}

void DosFiles::discard(Replacement* replacement) {
  replacements_.discard(replacement);
  if (!replacement->tempPath.empty()) listings_.forget(hostDirectoryOf(replacement->targetPath));
}

}  // namespace korvale
