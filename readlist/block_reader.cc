/*
 * Serves byte ranges from a cached window that is refilled, starting at the requested offset,
 * whenever a request falls outside it. A request beyond the recorded length, or a short read that
 * leaves fewer bytes than asked, yields an empty span.
 */
#include "readlist/block_reader.h"

#include <algorithm>

namespace korvale {

BlockReader::BlockReader(File& file) : file_(file) {
  const int64_t length = file_.length();
  length_ = length > 0 ? static_cast<uint64_t>(length) : 0;
}

std::span<const uint8_t> BlockReader::at(uint64_t offset, size_t size) {
  if (size > kBlockSize || offset > length_ || size > length_ - offset) return {};
  if (offset < blockOffset_ || offset - blockOffset_ + size > block_.size()) {
    // The window starts at the bytes asked for: the readers here walk forward.
    blockOffset_ = offset;
    block_.resize(static_cast<size_t>(std::min<uint64_t>(kBlockSize, length_ - offset)));
    const int64_t n = file_.readAt(offset, block_.data(), block_.size());
    // A failed read (negative n) leaves an empty window.
    block_.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (block_.size() < size) return {};
  }
  return std::span<const uint8_t>(block_).subspan(static_cast<size_t>(offset - blockOffset_), size);
}

}  // namespace korvale
