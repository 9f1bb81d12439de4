#ifndef KORVALE_DOS_DIRECTORY_LISTING_H_
#define KORVALE_DOS_DIRECTORY_LISTING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/disk_interface.h"

namespace korvale {

// One directory's entries as a listing gave them, in the directory's own order, and the DOS
// lookup of a name among them.
class DirectoryListing {
 public:
  DirectoryListing(std::string directory, std::vector<std::string> names,
                   std::vector<EntryKind> kinds);

  const std::string& directory() const { return directory_; }
  size_t size() const { return names_.size(); }
  const std::string& name(size_t at) const { return names_[at]; }
  EntryKind kind(size_t at) const { return kinds_[at]; }

  // The entry a DOS name finds: the one of exactly that name, else the first in byte order
  // whose name differs from it only in the case of ASCII letters; size() when none does.
  size_t find(std::string_view name);

 private:
  std::string directory_;
  std::vector<std::string> names_;
  std::vector<EntryKind> kinds_;
  // The positions of names_ in the order of their names folded to upper case, names equal
  // but for case in byte order among themselves, and the first eight folded bytes of each
  // name in that order as one big-endian number, so that a search compares numbers and
  // looks at the names only where those are equal. Most listings serve a walk through all
  // their entries and a lookup or two, which a pass over the names answers; only a listing
  // that sees more lookups gets these.
  std::vector<uint32_t> order_;
  std::vector<uint64_t> keys_;
  size_t lookups_ = 0;
};

}  // namespace korvale

#endif  // KORVALE_DOS_DIRECTORY_LISTING_H_
