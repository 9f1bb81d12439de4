/*
 * Counts the whole user records once when constructed, then reads one by user number through a
 * block reader, refusing any number at or past that count.
 */
#include "readlist/user_file.h"

namespace korvale {

UserFile::UserFile(std::unique_ptr<File> file)
    : file_(std::move(file)),
      reader_(*file_),
      count_(static_cast<size_t>(reader_.length() / UserRecord::kSize)) {}

bool UserFile::readUserRecord(size_t userNumber, UserRecord* record) {
  if (userNumber >= count_) return false;
  const auto bytes =
      reader_.at(static_cast<uint64_t>(userNumber) * UserRecord::kSize, UserRecord::kSize);
  return decodeUserRecord(bytes, record);
}

}  // namespace korvale
