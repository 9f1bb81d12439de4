#include "dos/find_pattern.h"

#include "text/text.h"

namespace korvale {

std::optional<FindPattern> FindPattern::parse(std::string_view name) {
  const size_t star = name.find('*');
  if (star == std::string_view::npos) return std::nullopt;
  FindPattern pattern;
  pattern.prefix_ = name.substr(0, star);
  pattern.suffix_ = name.substr(star + 1);
  return pattern;
}

bool FindPattern::matches(std::string_view name) const {
  return name.size() >= prefix_.size() + suffix_.size() &&
         equalsNoCase(name.substr(0, prefix_.size()), prefix_) &&
         equalsNoCase(name.substr(name.size() - suffix_.size()), suffix_);
}

}  // namespace korvale
