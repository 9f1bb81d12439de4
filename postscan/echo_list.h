#ifndef KORVALE_POSTSCAN_ECHO_LIST_H_
#define KORVALE_POSTSCAN_ECHO_LIST_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_files.h"

namespace korvale {

// The echo tags named in the echo-list file given with -F: the echo areas that index
// maintenance may touch while the filter applies.
class EchoList {
 public:
  static constexpr size_t kMaxEntries = 16;
  static constexpr size_t kMaxTagLength = 15;
  // Characters taken by one read of the file, the line end included.
  static constexpr size_t kLineLimit = 79;

  // An empty list, which admits no echo area.
  EchoList() = default;

  // Reads the list from a text file, one entry per read of at most kLineLimit characters
  // (a longer line gives several entries): the text without its line end, cut to
  // kMaxTagLength characters, blanks kept. Entries past kMaxEntries are ignored. A file
  // that cannot be opened gives an empty list.
  static EchoList read(DosFiles& files, std::string_view fileName);

  // True when an entry equals the tag as a whole, ignoring letter case.
  bool admits(std::string_view echoTag) const;

  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

}  // namespace korvale

#endif  // KORVALE_POSTSCAN_ECHO_LIST_H_
