#ifndef KORVALE_RECORDS_AREA_DIRECTORY_H_
#define KORVALE_RECORDS_AREA_DIRECTORY_H_

#include <string>
#include <string_view>

#include "dos/dos_files.h"

namespace korvale {

// What an area's file names ("POSTSCAN.IDX", "%d.MSG", "LASTREAD.QOR") are put behind. DOS
// put them straight behind msgPath, which so had to end in a backslash; a msgPath that names
// a directory without it (C:\MAIL\FIDO, as tossers write paths) is that directory here, and
// gets the backslash. A msgPath that ends in a separator, is empty, is a bare drive ("D:") or
// names no directory is used as it stands, the DOS way.
std::string areaFilePrefix(DosFiles& files, std::string_view msgPath);

}  // namespace korvale

#endif  // KORVALE_RECORDS_AREA_DIRECTORY_H_
