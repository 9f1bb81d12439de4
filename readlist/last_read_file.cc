/*
 * Reads a user's 16-bit last-read marker at byte offset twice the user number; a short read yields
 * 0.
 */
#include "readlist/last_read_file.h"

#include "text/little_endian.h"

namespace korvale {

LastReadFile::LastReadFile(std::unique_ptr<File> file) : file_(std::move(file)), reader_(*file_) {}

uint16_t LastReadFile::lastReadMarker(size_t userNumber) {
  const auto word = reader_.at(static_cast<uint64_t>(userNumber) * 2, 2);
  return word.size() == 2 ? decodeLE16(word.data()) : 0;
}

}  // namespace korvale
