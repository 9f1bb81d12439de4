/*
 * Splits a find-first name at its first star into the prefix and the ending that matches compares;
 * any later star stays in the ending as a literal byte.
 */
#include "dos/find_pattern.h"

namespace korvale {

std::optional<FindPattern> FindPattern::parse(std::string_view name) {
  const size_t star = name.find('*');
  if (star == std::string_view::npos) return std::nullopt;
  FindPattern pattern;
  pattern.prefix_ = name.substr(0, star);
  pattern.suffix_ = name.substr(star + 1);
  return pattern;
}

}  // namespace korvale
