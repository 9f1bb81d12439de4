#ifndef KORVALE_TEXT_FIXED_TEXT_H_
#define KORVALE_TEXT_FIXED_TEXT_H_

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace korvale {

// The text of a NUL-terminated slot: up to the first NUL, or the whole slot when it holds none.
std::string fixedText(std::span<const uint8_t> slot);
// The same text where it lies, for a reader that only compares it: valid while the slot is.
inline std::string_view fixedTextView(std::span<const uint8_t> slot) {
  if (slot.empty()) return {};
  const char* text = reinterpret_cast<const char*>(slot.data());
  return std::string_view(text, ::strnlen(text, slot.size()));
}

// Writes text into a slot as a NUL-terminated string, cut to the slot's size less one, and
// zeroes every byte after the terminator. An empty slot is left untouched.
void putFixedText(std::span<uint8_t> slot, std::string_view text);

}  // namespace korvale

#endif  // KORVALE_TEXT_FIXED_TEXT_H_
