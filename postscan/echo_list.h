#ifndef KORVALE_POSTSCAN_ECHO_LIST_H_
#define KORVALE_POSTSCAN_ECHO_LIST_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "records/area_record.h"

namespace korvale {

// The echo tags named in the echo-list file given with -F: the echo areas that index
// maintenance may touch while the filter applies.
class EchoList {
 public:
  // The longest echo tag: a full 26-byte slot of the area record, without a NUL.
  static constexpr size_t kMaxTagLength = 26;

  // An empty list, which admits no echo area.
  EchoList() = default;

  // Reads the list from a text file: every line is an entry, the whole line without its
  // line end, blanks kept. The file is read front to back, so it may be a pipe. A file that
  // cannot be opened gives an empty list. Only an entry equal to one of `tags` (ignoring
  // letter case) can admit an area, so only such entries are kept, each once: memory follows
  // the tags, not the list, however long it is.
  static EchoList read(DosFiles& files, std::string_view fileName, std::vector<std::string> tags);

  // The echo tags of the echo areas of the area file, the tags an echo list can admit; a
  // record that cannot be read gives none.
  static std::vector<std::string> echoTagsOf(AreaFile& areas);

  // True when an entry equals the tag as a whole, ignoring letter case.
  bool admits(std::string_view echoTag) const;

  // The entries kept, in list order.
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
  std::vector<std::string> admitted_;  // the entries in upper case, sorted
};

}  // namespace korvale

#endif  // KORVALE_POSTSCAN_ECHO_LIST_H_
