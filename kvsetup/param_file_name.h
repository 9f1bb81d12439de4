#ifndef KORVALE_KVSETUP_PARAM_FILE_NAME_H_
#define KORVALE_KVSETUP_PARAM_FILE_NAME_H_

#include <cstddef>
#include <string>
#include <vector>

namespace korvale {

// The longest parameter file name DOS lets the program form, extension included.
constexpr size_t kMaxParamFileName = 79;

// The name of the parameter file that setup writes: the first argument ("KORVALE" when there
// is none; the others are ignored) cut at the first "." of its last part (after the last "\"
// or "/"), with ".PRM" appended; a dot in a directory part stays. The caller checks the
// result against kMaxParamFileName.
std::string paramFileName(const std::vector<std::string>& arguments);

}  // namespace korvale

#endif  // KORVALE_KVSETUP_PARAM_FILE_NAME_H_
