#ifndef KORVALE_DOS_FIND_PATTERN_H_
#define KORVALE_DOS_FIND_PATTERN_H_

#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

namespace korvale {

// The last part of a find-first pattern, "PREFIX*.EXT" (the prefix may be empty), searched
// with the attribute mask 0xFF: every entry whose name starts with the prefix and ends in
// what follows the star, in any letter case, directories and names starting with a dot
// included.
class FindPattern {
 public:
  // Nothing when the name holds no star.
  static std::optional<FindPattern> parse(std::string_view name);
  // Inline: a search tries every name of the directory.
  bool matches(std::string_view name) const {
    const size_t prefix = prefix_.size();
    const size_t suffix = suffix_.size();
    return name.size() >= prefix + suffix &&
           equalsNoCase(std::string_view(name.data(), prefix), prefix_) &&
           equalsNoCase(std::string_view(name.data() + name.size() - suffix, suffix), suffix_);
  }

 private:
  std::string prefix_;
  std::string suffix_;
};

}  // namespace korvale

#endif  // KORVALE_DOS_FIND_PATTERN_H_
