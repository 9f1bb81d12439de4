#ifndef KORVALE_POSTSCAN_INDEX_RECORD_H_
#define KORVALE_POSTSCAN_INDEX_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "text/fixed_text.h"
#include "text/little_endian.h"

namespace korvale {

// One record of an area's POSTSCAN.IDX, 38 bytes; record i stands for message number i + 1:
//   0 toUserName[36]  36 attributeWord u16
struct IndexRecord {
  static constexpr size_t kSize = 38;
  std::string toUserName;  // empty for a message number without a message
  uint16_t attributeWord = 0;
};

// A record read where it lies: the name views the bytes it was decoded from, so a search
// compares names without copying one; valid while those bytes are.
struct IndexRecordView {
  std::string_view toUserName;
  uint16_t attributeWord = 0;
};

// False when fewer than kSize bytes are given. A name without a NUL ends at the slot's end.
// Inline, as the search decodes every record of every index.
inline bool decodeIndexRecord(std::span<const uint8_t> in, IndexRecordView* out) {
  if (in.size() < IndexRecord::kSize) return false;
  out->toUserName = fixedTextView(in.subspan(0, 36));
  out->attributeWord = decodeLE16(&in[36]);
  return true;
}
// The name is cut to 35 characters; the bytes after its terminator are zero.
void encodeIndexRecord(const IndexRecord& record, std::span<uint8_t, IndexRecord::kSize> out);

// The two fields of a stored message's 190-byte FTS-0001 header that the door uses:
//  36 toUserName[36]  186 attributeWord u16
// The name views the header's bytes, as for IndexRecordView.
struct MessageHeader {
  static constexpr size_t kSize = 190;
  static constexpr uint16_t kPrivate = 0x0001;
  static constexpr uint16_t kReceived = 0x0004;
  std::string_view toUserName;
  uint16_t attributeWord = 0;
};

// False when the input is shorter than a whole header.
bool decodeMessageHeader(std::span<const uint8_t> in, MessageHeader* out);

// The index record of a stored header, built where it lies without a copy of the name:
// the same bytes as encodeIndexRecord of what decodeMessageHeader gives.
void encodeIndexRecordOfHeader(std::span<const uint8_t, MessageHeader::kSize> header,
                               std::span<uint8_t, IndexRecord::kSize> out);

}  // namespace korvale

#endif  // KORVALE_POSTSCAN_INDEX_RECORD_H_
