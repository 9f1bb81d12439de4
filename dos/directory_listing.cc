#include "dos/directory_listing.h"

#include <algorithm>
#include <utility>

#include "text/text.h"

namespace korvale {

namespace {

// Lookups that pass over the names before the folded order is made.
constexpr size_t kScansBeforeSorting = 4;

// The first eight bytes of a name folded to upper case as a big-endian number, the rest zero:
// such numbers are in the order of the folded names as far as those eight go (no name holds
// a zero byte).
uint64_t foldedKey(std::string_view name) {
  uint64_t key = 0;
  for (size_t i = 0; i < sizeof key; ++i) {
    key = key << 8 | (i < name.size() ? static_cast<uint8_t>(upperAscii(name[i])) : 0);
  }
  return key;
}

// Compares two names folded to upper case from byte `from` on (the bytes before are equal):
// below, at or above zero as a comes before, with or after b.
int compareFolded(std::string_view a, std::string_view b, size_t from) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = from; i < common; ++i) {
    const auto x = static_cast<uint8_t>(upperAscii(a[i]));
    const auto y = static_cast<uint8_t>(upperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

DirectoryListing::DirectoryListing(std::string directory, std::vector<std::string> names,
                                   std::vector<EntryKind> kinds)
    : directory_(std::move(directory)), names_(std::move(names)), kinds_(std::move(kinds)) {}

size_t DirectoryListing::find(std::string_view name) {
  const size_t none = names_.size();
  if (lookups_ < kScansBeforeSorting) {
    ++lookups_;
    size_t found = none;
    for (size_t at = 0; at < names_.size(); ++at) {
      const std::string& entry = names_[at];
      if (!equalsNoCase(entry, name)) continue;
      if (entry == name) return at;
      if (found == none || entry < names_[found]) found = at;
    }
    return found;
  }
  if (order_.size() != names_.size()) {
    std::vector<std::pair<uint64_t, uint32_t>> sorted(names_.size());
    for (size_t at = 0; at < names_.size(); ++at) {
      sorted[at] = {foldedKey(names_[at]), static_cast<uint32_t>(at)};
    }
    std::sort(sorted.begin(), sorted.end(), [this](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      const std::string& x = names_[a.second];
      const std::string& y = names_[b.second];
      const int folded = compareFolded(x, y, sizeof a.first);
      return folded != 0 ? folded < 0 : x < y;
    });
    keys_.resize(sorted.size());
    order_.resize(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
      keys_[i] = sorted[i].first;
      order_[i] = sorted[i].second;
    }
  }
  const auto [low, high] = std::equal_range(keys_.begin(), keys_.end(), foldedKey(name));
  const auto last = order_.begin() + (high - keys_.begin());
  auto it = std::lower_bound(order_.begin() + (low - keys_.begin()), last, name,
                             [this](uint32_t at, std::string_view wanted) {
                               return compareFolded(names_[at], wanted, sizeof(uint64_t)) < 0;
                             });
  // The names equal to it but for case follow, the first in byte order first.
  size_t found = none;
  for (; it != last && compareFolded(names_[*it], name, sizeof(uint64_t)) == 0; ++it) {
    if (names_[*it] == name) return *it;
    if (found == none) found = *it;
  }
  return found;
}

}  // namespace korvale
