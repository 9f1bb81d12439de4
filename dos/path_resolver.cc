/*
 * Turns DOS path parts into host paths, either joined as given or with each name replaced by its
 * entry in a cached directory listing.
 */
#include "dos/path_resolver.h"

namespace korvale {

std::string pathAsGiven(const DosPathParts& parts, size_t count) {
  // Built in place: every message the programs open passes through here.
  std::string path = parts.root;
  for (size_t i = 0; i < count; ++i) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += parts.names[i];
  }
  return path;
}

std::string PathResolver::resolve(const DosPathParts& parts, size_t count) {
  std::string path = parts.root;
  // Each resolved name extends the directory in which the next name is looked up.
  for (size_t i = 0; i < count; ++i) path = joinHostPath(path, lookUp(path, parts.names[i]));
  return path;
}

std::string PathResolver::lookUp(const std::string& directory, const std::string& name,
                                 EntryKind* kind) {
  if (kind != nullptr) *kind = EntryKind::kUnknown;
  if (name == "." || name == "..") return name;
  ListStatus status;
  DirectoryListing* listing = listings_.listing(directory, &status);
  // A directory that cannot be listed, or a name not found in it, falls back to the name as given,
  // with *kind left kUnknown.
  if (listing == nullptr) return name;
  const size_t at = listing->find(name);
  if (at == listing->size()) return name;
  if (kind != nullptr) *kind = listing->kind(at);
  return listing->name(at);
}

}  // namespace korvale
