/*
 * Finds bytes, trims and capitalises names, and reads decimal numbers with 16-bit wrapping.
 */
#include "text/text.h"

namespace korvale {

int findChar(std::string_view text, char c) {
  // A NUL is never found, even in a text holding one.
  if (c == '\0') return -1;
  const size_t pos = text.find(c);
  return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

int trimAndCapitalize(std::string& text, bool capitalize) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) return 0;
  const int last = static_cast<int>(text.size()) - 1;
  if (!capitalize) return last;

  int blanks = 0;
  for (char& c : text) {
    // Lowers only the first two words: "JOE CALLER\n" trims to "JOE CALLER", becomes "joe caller",
    // then "Joe Caller", returning 9.
    if (c == ' ' && ++blanks == 2) break;
    c = lowerAscii(c);
  }
  text[0] = upperAscii(text[0]);
  blanks = 0;
  for (int i = 1; i <= last - 1; ++i) {
    if (text[i] == ' ') {
      if (++blanks == 2) break;
    } else if (!isAsciiLetter(text[i - 1])) {
      text[i] = upperAscii(text[i]);
    }
  }
  return last;
}

int16_t parseDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint16_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Wraps at each step: "70000" gives 4464 (70,000 less 65,536).
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
  }
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

}  // namespace korvale
