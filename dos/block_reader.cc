/*
 * Reads a File through one buffered window of blockSize_ bytes, refilled from the asked-for offset
 * when a request falls outside it. reset binds the file and empties the window; at gives exactly
 * the bytes asked for or nothing, upTo whatever part of them the file has.
 */
#include "dos/block_reader.h"

#include <algorithm>

namespace korvale {

void BlockReader::reset(File& file) {
  file_ = &file;
  const int64_t length = file.length();
  length_ = length > 0 ? static_cast<uint64_t>(length) : 0;
  windowOffset_ = 0;
  windowSize_ = 0;
}

std::span<const uint8_t> BlockReader::at(uint64_t offset, size_t size) {
  // Testing size > length_ - offset after offset <= length_ keeps the bound from overflowing; with
  // length 100, at(90, 20) gives nothing, since 20 > 10.
  if (size > blockSize_ || offset > length_ || size > length_ - offset) return {};
  if (!holds(offset, size)) {
    // The window starts at the bytes asked for: the readers here walk forward.
    fill(offset, static_cast<size_t>(std::min<uint64_t>(blockSize_, length_ - offset)));
    // A short read leaves fewer bytes than asked for, and at then gives nothing.
    if (windowSize_ < size) return {};
  }
  return {buffer_.get() + (offset - windowOffset_), size};
}

std::span<const uint8_t> BlockReader::upTo(uint64_t offset, size_t size) {
  if (offset >= length_) return {};
  // Clamped to the block and to the file's end: with length 100 and block 64, upTo(80, 64) asks
  // for 20.
  size = static_cast<size_t>(std::min<uint64_t>(std::min(size, blockSize_), length_ - offset));
  if (!holds(offset, size)) {
    fill(offset, size);
    // The fill reads only size bytes, and the span is what the read returned, which may be
    // shorter.
    return {buffer_.get(), windowSize_};
  }
  return {buffer_.get() + (offset - windowOffset_), size};
}

void BlockReader::fill(uint64_t offset, size_t size) {
  if (buffer_ == nullptr) buffer_ = std::make_unique_for_overwrite<uint8_t[]>(blockSize_);
  windowOffset_ = offset;
  const int64_t n = file_->readAt(offset, buffer_.get(), size);
  windowSize_ = n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace korvale
