#include "dos/listing_cache.h"

#include <utility>
#include <vector>

namespace korvale {

namespace {

// Listings kept: at most this many, and beyond the newest only while they hold no more names
// than this in all, so that memory does not grow with the size of the areas.
constexpr size_t kListingsKept = 8;
constexpr size_t kNamesKept = 4096;

}  // namespace

DirectoryListing* ListingCache::kept(const std::string& directory) {
  for (auto it = listings_.begin(); it != listings_.end(); ++it) {
    if (it->directory() != directory) continue;
    listings_.splice(listings_.begin(), listings_, it);
    return &listings_.front();
  }
  return nullptr;
}

DirectoryListing* ListingCache::listing(const std::string& directory, ListStatus* status) {
  *status = ListStatus::kListed;
  if (DirectoryListing* listing = kept(directory)) return listing;
  std::vector<std::string> names;
  std::vector<EntryKind> kinds;
  *status = disk_.listDirectory(directory.empty() ? "." : directory, &names, &kinds);
  if (*status != ListStatus::kListed) return nullptr;
  listings_.emplace_front(directory, std::move(names), std::move(kinds));
  size_t namesKept = 0;
  for (const DirectoryListing& l : listings_) namesKept += l.size();
  while (listings_.size() > 1 && (listings_.size() > kListingsKept || namesKept > kNamesKept)) {
    namesKept -= listings_.back().size();
    listings_.pop_back();
  }
  return &listings_.front();
}

void ListingCache::forget(const std::string& directory) {
  listings_.remove_if([&](const DirectoryListing& l) { return l.directory() == directory; });
}

}  // namespace korvale
