#ifndef KORVALE_READLIST_USER_FILE_H_
#define KORVALE_READLIST_USER_FILE_H_

#include <cstddef>
#include <memory>

#include "dos/disk_interface.h"
#include "readlist/block_reader.h"
#include "readlist/user_record.h"

namespace korvale {

// The open user file USERINFO.QOR: a plain sequence of user records whose positions are the
// user numbers.
class UserFile {
 public:
  explicit UserFile(std::unique_ptr<File> file);

  // The number of whole records when the file was opened. Every whole record counts, also in
  // files of 64 KiB and more; a partial record at the end is ignored.
  size_t userCount() const { return count_; }

  // Reads the record of a user number below userCount(); false when it cannot be read (the
  // file has shrunk since it was opened, or a read error).
  bool readUserRecord(size_t userNumber, UserRecord* record);

 private:
  std::unique_ptr<File> file_;
  BlockReader reader_;
  size_t count_;
};

}  // namespace korvale

#endif  // KORVALE_READLIST_USER_FILE_H_
