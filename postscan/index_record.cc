#include "postscan/index_record.h"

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

}  // namespace korvale
