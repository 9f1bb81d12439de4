#ifndef KORVALE_POSTSCAN_MESSAGE_DIRECTORY_H_
#define KORVALE_POSTSCAN_MESSAGE_DIRECTORY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"

namespace korvale {

// Message numbers taken from file names run from 1 to this; a name with a larger number
// counts as an entry but not as a message number.
constexpr uint32_t kMaxMessageNumber = 65535;

struct MessageDirectory {
  // The directory exists but could not be listed: its messages are unknown, which is not
  // the same as none.
  bool unreadable = false;
  uint32_t entryCount = 0;     // entries whose names end in .msg, of any kind
  uint32_t highestNumber = 0;  // highest number a name begins with; 0 when none
  // Some name begins with a number above kMaxMessageNumber: a message no index can hold.
  bool numbersAboveLimit = false;
  // The numbers n for which the directory holds an entry named "n.MSG" in any letter case,
  // n in decimal without leading zeros: the only names "%s%d.MSG" can open. Ascending.
  std::vector<uint32_t> messageNumbers;
  // For each of messageNumbers, the entry the name "n.MSG" finds (the exact name, else the
  // first of its case variants in byte order) and what the listing says it is, in the
  // directory hostDirectory; so a message can be opened without being looked up again.
  struct Entry {
    std::string name;
    EntryKind kind = EntryKind::kUnknown;
  };
  std::vector<Entry> entries;
  std::string hostDirectory;
};

// The number a file name begins with, read like atoi (leading white space, an optional sign,
// digits); 0 when it has none or it lies outside 1..kMaxMessageNumber.
uint32_t messageNumberOf(std::string_view name);

// True when the name begins like a message number (as messageNumberOf reads it) but one
// above kMaxMessageNumber.
bool beginsWithNumberAboveLimit(std::string_view name);

// Lists the area's message directory once (find first / find next with "*.msg" and the
// attribute mask 0xFF). A msgPath of more than two characters gets a backslash before the
// pattern when it lacks one. A missing directory gives no entries, one that cannot be listed
// no entries and unreadable set.
MessageDirectory scanMessageDirectory(DosFiles& files, std::string_view msgPath);

// True when the names "<msgPath>N.MSG" lie in the directory that scanMessageDirectory lists
// (msgPath ends in a separator, or is a bare drive), so that its messageNumbers are the only
// ones that can open. Otherwise the names land beside the directory and every number up to
// the highest has to be tried.
bool messageNamesInListing(std::string_view msgPath);

}  // namespace korvale

#endif  // KORVALE_POSTSCAN_MESSAGE_DIRECTORY_H_
