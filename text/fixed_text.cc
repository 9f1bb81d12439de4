/*
 * Copies text between strings and the fixed-size, NUL-terminated byte slots of records.
 */
#include "text/fixed_text.h"

#include <algorithm>
#include <cstring>

namespace korvale {

std::string fixedText(std::span<const uint8_t> slot) { return std::string(fixedTextView(slot)); }

void putFixedText(std::span<uint8_t> slot, std::string_view text) {
  if (slot.empty()) return;
  std::fill(slot.begin(), slot.end(), 0);
  // One byte stays for the terminator: a 36-byte slot keeps 35 characters.
  const size_t n = std::min(text.size(), slot.size() - 1);
  std::memcpy(slot.data(), text.data(), n);
}

}  // namespace korvale
