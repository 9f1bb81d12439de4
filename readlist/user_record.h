#ifndef KORVALE_READLIST_USER_RECORD_H_
#define KORVALE_READLIST_USER_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace korvale {

// One user of USERINFO.QOR, 76 bytes; the record's position is the user number, which also
// indexes the areas' last-read files:
//   0 userName[37]  37 securityLevel  38 userFlags u16  40 (2 kept)  42 lastCallDate u16
//  44 arFlags[32]
struct UserRecord {
  static constexpr size_t kSize = 76;
  // Users with this bit in userFlags are left out of reader listings.
  static constexpr uint16_t kHiddenFlag = 0x0002;

  std::string userName;
  uint8_t securityLevel = 0;
  uint16_t userFlags = 0;
  std::array<uint8_t, 2> kept40{};  // bytes 40-41, not ours; written back as read
  uint16_t lastCallDate = 0;        // DOS packed date
  std::string arFlags;              // access flags
};

// False when fewer than kSize bytes are given. Text fields end at their first NUL, or at the
// end of their slot when it holds none.
bool decodeUserRecord(std::span<const uint8_t> in, UserRecord* out);
// Text longer than its slot allows (the slot less its terminator) is cut.
void encodeUserRecord(const UserRecord& record, std::span<uint8_t, UserRecord::kSize> out);

// A DOS packed date: bits 15-9 the year less 1980, bits 8-5 the month, bits 4-0 the day.
// Fields are taken as stored, so a zero date is month 0, day 0 of 1980.
struct DosDate {
  int year = 1980;
  int month = 0;
  int day = 0;
};
DosDate decodeDosDate(uint16_t packed);
// The fields are masked to their widths; the year is taken less 1980.
uint16_t encodeDosDate(int year, int month, int day);

}  // namespace korvale

#endif  // KORVALE_READLIST_USER_RECORD_H_
