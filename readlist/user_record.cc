/*
 * Converts user records between their 76-byte layout and UserRecord, and DOS packed dates to and
 * from their fields. Both coders share one set of offsets, and the two kept bytes are copied
 * through unchanged.
 */
#include "readlist/user_record.h"

#include <algorithm>

#include "text/fixed_text.h"
#include "text/little_endian.h"

namespace korvale {

bool decodeUserRecord(std::span<const uint8_t> in, UserRecord* out) {
  if (in.size() < UserRecord::kSize) return false;
  out->userName = fixedText(in.subspan(0, 37));
  out->securityLevel = in[37];
  out->userFlags = decodeLE16(&in[38]);
  std::copy_n(&in[40], 2, out->kept40.begin());
  out->lastCallDate = decodeLE16(&in[42]);
  out->arFlags = fixedText(in.subspan(44, 32));
  return true;
}

void encodeUserRecord(const UserRecord& record, std::span<uint8_t, UserRecord::kSize> out) {
  putFixedText(out.subspan(0, 37), record.userName);
  out[37] = record.securityLevel;
  encodeLE16(&out[38], record.userFlags);
  std::copy(record.kept40.begin(), record.kept40.end(), &out[40]);
  encodeLE16(&out[42], record.lastCallDate);
  putFixedText(out.subspan(44, 32), record.arFlags);
}

DosDate decodeDosDate(uint16_t packed) {
  DosDate date;
  // The top 7 bits are added to 1980. For 0x344F, shifting right by 9 gives 26, so the year is
  // 2006; the month is 2 and the day 15.
  date.year = 1980 + (packed >> 9);
  date.month = (packed >> 5) & 0x0F;
  date.day = packed & 0x1F;
  return date;
}

uint16_t encodeDosDate(int year, int month, int day) {
  return static_cast<uint16_t>((((year - 1980) & 0x7F) << 9) | ((month & 0x0F) << 5) |
                               (day & 0x1F));
}

}  // namespace korvale
