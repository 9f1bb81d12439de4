#ifndef KORVALE_READLIST_BLOCK_READER_H_
#define KORVALE_READLIST_BLOCK_READER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dos/disk_interface.h"

namespace korvale {

// Reads a file by position through a window of whole blocks, so that walking it record by
// record costs one read per block rather than one per record. The file's length is taken
// once, when the reader is made.
class BlockReader {
 public:
  static constexpr size_t kBlockSize = 32768;

  // The file must outlive the reader.
  explicit BlockReader(File& file);

  // The length the file had when the reader was made; 0 when it could not be taken.
  uint64_t length() const { return length_; }

  // The size bytes at offset (size at most kBlockSize). Empty when they do not lie wholly
  // inside the file: past its length, or because the file shrank or could not be read.
  std::span<const uint8_t> at(uint64_t offset, size_t size);

 private:
  File& file_;
  uint64_t length_ = 0;
  std::vector<uint8_t> block_;
  uint64_t blockOffset_ = 0;  // file offset of block_[0]
};

}  // namespace korvale

#endif  // KORVALE_READLIST_BLOCK_READER_H_
