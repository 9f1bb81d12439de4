#ifndef KORVALE_TEXT_TEXT_H_
#define KORVALE_TEXT_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace korvale {

// The board's text routines. A text is a byte string without NUL bytes (a NUL ends a text
// read from a file); letters are the ASCII letters only, a blank is 20h only.

// Position of the first byte equal to c, or -1. The NUL (0) is never found.
int findChar(std::string_view text, char c);

// Removes trailing line feeds and blanks. With capitalize set, also sets the capitals of a
// person's name: the first two words lower case with a capital initial, a letter after any
// non-letter capitalised, the last character never examined. Returns the index of the last
// character left, or 0 when the text is (or becomes) empty.
int trimAndCapitalize(std::string& text, bool capitalize);

// The letters a-z folded onto A-Z; nothing else changes. Inline: the search compares every
// record's name with them.
inline char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
inline char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

// A decimal number as the C library's atoi reads it on a 16-bit machine: leading white space
// skipped, an optional sign, digits up to the first other byte, 0 without digits; the value
// wraps modulo 65,536.
int16_t parseDecimal(std::string_view text);

}  // namespace korvale

#endif  // KORVALE_TEXT_TEXT_H_
