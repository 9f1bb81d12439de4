#ifndef KORVALE_READLIST_LAST_READ_FILE_H_
#define KORVALE_READLIST_LAST_READ_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dos/disk_interface.h"
#include "readlist/block_reader.h"

namespace korvale {

// The open last-read file LASTREAD.QOR of one message area: a plain sequence of 16-bit
// little-endian words, word n the last-read marker of user number n; 0 means the user has
// read nothing in the area.
class LastReadFile {
 public:
  explicit LastReadFile(std::unique_ptr<File> file);

  // The marker of a user. 0 when the file ends before the user's word (the file may be
  // shorter than the user file) or the word cannot be read.
  uint16_t lastReadMarker(size_t userNumber);

 private:
  std::unique_ptr<File> file_;
  BlockReader reader_;
};

}  // namespace korvale

#endif  // KORVALE_READLIST_LAST_READ_FILE_H_
