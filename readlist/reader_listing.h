#ifndef KORVALE_READLIST_READER_LISTING_H_
#define KORVALE_READLIST_READER_LISTING_H_

#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "readlist/user_record.h"

namespace korvale {

// The whole run of READLIST with the arguments after the program name. The first argument
// is the echo tag of the area whose readers are listed; without one (or with an empty one)
// the syntax lines are shown. The text meant for standard output, the listing and every
// message, is appended to *output. Returns the exit code: 0 for a listing or the syntax
// lines, 1 when MSGAREA.QOR, USERINFO.QOR or the area's LASTREAD.QOR cannot be opened, 2
// when no area has the tag. No file is changed.
int runReadlist(const std::vector<std::string>& arguments, DosFiles& files, std::string* output);

// The listing line of one user, its line feed included.
std::string readerLine(const UserRecord& user);

}  // namespace korvale

#endif  // KORVALE_READLIST_READER_LISTING_H_
