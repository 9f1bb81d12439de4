#ifndef KORVALE_DOS_BLOCK_READER_H_
#define KORVALE_DOS_BLOCK_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "dos/disk_interface.h"

namespace korvale {

// Reads a file by position through a window of up to one block of its bytes, so that walking
// it record by record costs one read per block rather than one per record. The file's length
// is taken once, when the reader turns to the file. A reader keeps its buffer from file to
// file: one that reads many files in turn allocates it once, at its first read.
class BlockReader {
 public:
  static constexpr size_t kBlockSize = 32768;

  // A reader of no file yet (length 0) whose window holds up to blockSize bytes.
  explicit BlockReader(size_t blockSize = kBlockSize) : blockSize_(blockSize) {}
  explicit BlockReader(File& file, size_t blockSize = kBlockSize) : blockSize_(blockSize) {
    reset(file);
  }

  // Turns to file, which must outlive the reads made of it, and takes its length.
  void reset(File& file);

  // The length the file had when the reader turned to it; 0 when it could not be taken.
  uint64_t length() const { return length_; }

  // The size bytes at offset (size at most the block size), read with the block behind them.
  // Empty when they do not lie wholly inside the file: past its length, or because the file
  // shrank or could not be read.
  std::span<const uint8_t> at(uint64_t offset, size_t size);

  // The bytes at offset, up to size of them (at most the block size) and up to the length,
  // for reading a file block after block: as many as the read gives, so fewer where the file
  // shrank and none where it could not be read. Nothing past them is read.
  std::span<const uint8_t> upTo(uint64_t offset, size_t size);

 private:
  // Whether the window holds the size bytes at offset.
  bool holds(uint64_t offset, size_t size) const {
    return offset >= windowOffset_ && offset - windowOffset_ <= windowSize_ &&
           size <= windowSize_ - (offset - windowOffset_);
  }
  // Makes the window the size bytes at offset, or as many of them as a read gives.
  void fill(uint64_t offset, size_t size);

  File* file_ = nullptr;
  uint64_t length_ = 0;
  size_t blockSize_;
  std::unique_ptr<uint8_t[]> buffer_;  // blockSize_ bytes once a read needs them
  uint64_t windowOffset_ = 0;          // file offset of buffer_[0]
  size_t windowSize_ = 0;
};

}  // namespace korvale

#endif  // KORVALE_DOS_BLOCK_READER_H_
