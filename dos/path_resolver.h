#ifndef KORVALE_DOS_PATH_RESOLVER_H_
#define KORVALE_DOS_PATH_RESOLVER_H_

#include <cstddef>
#include <string>

#include "dos/disk_interface.h"
#include "dos/dos_path.h"
#include "dos/listing_cache.h"

namespace korvale {

// The host path that the first count names of a DOS path form as they are given.
std::string pathAsGiven(const DosPathParts& parts, size_t count);

// DOS paths to host paths, each part looked up in its directory's listing regardless of the
// case of ASCII letters, so that a board copied from DOS works whatever case its names have.
class PathResolver {
 public:
  explicit PathResolver(ListingCache& listings) : listings_(listings) {}

  // The host path of the first count names of parts. Each is looked up in its directory: an
  // exact match wins, then the first case-insensitive match in byte order; when nothing
  // matches the name is used as given.
  std::string resolve(const DosPathParts& parts, size_t count);
  // The entry's name in the directory; *kind (when given) what the listing says it is.
  std::string lookUp(const std::string& directory, const std::string& name,
                     EntryKind* kind = nullptr);

 private:
  ListingCache& listings_;
};

}  // namespace korvale

#endif  // KORVALE_DOS_PATH_RESOLVER_H_
