/*
 * Formats printf-style in two passes: measure, then write into a string of that size.
 */
#include "text/format.h"

#include <cstdarg>
#include <cstdio>

namespace korvale {

std::string formatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The sizing call consumes args, so the writing call needs this copy; a failed format (negative
  // size) gives "".
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

}  // namespace korvale
