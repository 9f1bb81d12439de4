#ifndef KORVALE_DOS_TEMPORARY_FILES_H_
#define KORVALE_DOS_TEMPORARY_FILES_H_

#include <string>

namespace korvale {

// The names of the temporary files this program has made and not yet renamed or removed: a
// signal that ends the program removes them first. Up to kMaxTemporaryFiles names are kept;
// a name beyond them is left to the program's own clean-up.

constexpr int kMaxTemporaryFiles = 8;

void rememberTemporaryFile(const std::string& path);
// Nothing when the path was not remembered.
void forgetTemporaryFile(const std::string& path);

}  // namespace korvale

#endif  // KORVALE_DOS_TEMPORARY_FILES_H_
