#ifndef KORVALE_DOS_LISTING_CACHE_H_
#define KORVALE_DOS_LISTING_CACHE_H_

#include <list>
#include <string>

#include "dos/directory_listing.h"
#include "dos/disk_interface.h"

namespace korvale {

// The directories listed last, so that the names of one are looked up and walked through
// without listing it again. Only a few are kept, as the programs work through one area
// directory at a time. The caller forgets a directory in which it makes, deletes or renames
// an entry, so that the next listing has it as it is.
class ListingCache {
 public:
  explicit ListingCache(DiskInterface& disk) : disk_(disk) {}

  // The directory's listing, made now unless one is kept; null when it cannot be listed,
  // with the reason in *status.
  DirectoryListing* listing(const std::string& directory, ListStatus* status);
  // The listing of the directory when one is kept; never lists.
  DirectoryListing* kept(const std::string& directory);
  void forget(const std::string& directory);

 private:
  DiskInterface& disk_;
  std::list<DirectoryListing> listings_;  // the newest first
};

}  // namespace korvale

#endif  // KORVALE_DOS_LISTING_CACHE_H_
