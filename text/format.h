#ifndef KORVALE_TEXT_FORMAT_H_
#define KORVALE_TEXT_FORMAT_H_

#include <string>

namespace korvale {

// printf-style formatting into a string; the programs' texts are printf formats.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace korvale

#endif  // KORVALE_TEXT_FORMAT_H_
