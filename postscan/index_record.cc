/*
 * Encodes index records, reads a stored message header's recipient and attribute word, and builds
 * a header's index record from its bytes as encodeIndexRecord would.
 */
#include "postscan/index_record.h"

#include <algorithm>

#include "text/fixed_text.h"
#include "text/little_endian.h"

namespace korvale {

void encodeIndexRecord(const IndexRecord& record, std::span<uint8_t, IndexRecord::kSize> out) {
  putFixedText(out.subspan(0, 36), record.toUserName);
  encodeLE16(&out[36], record.attributeWord);
}

bool decodeMessageHeader(std::span<const uint8_t> in, MessageHeader* out) {
  if (in.size() < MessageHeader::kSize) return false;
  out->toUserName = fixedTextView(in.subspan(36, 36));
  out->attributeWord = decodeLE16(&in[186]);
  return true;
}

void encodeIndexRecordOfHeader(std::span<const uint8_t, MessageHeader::kSize> header,
                               std::span<uint8_t, IndexRecord::kSize> out) {
  // The slot keeps 35 characters and the NUL.
  size_t length = 0;
  while (length < 35 && header[36 + length] != 0) ++length;
  std::copy_n(&header[36], length, out.begin());
  // Zeroes bytes from the name's end through 35, so byte 35 is always a terminator and no header
  // bytes after the NUL reach the slot.
  std::fill(out.begin() + static_cast<ptrdiff_t>(length), out.begin() + 36, uint8_t{0});
  out[36] = header[186];
  out[37] = header[187];
}

}  // namespace korvale
