#include "readlist/user_record.h"

#include <gtest/gtest.h>

#include "tools/board_builder.h"

namespace korvale {
namespace {

std::span<const uint8_t> asBytes(const std::string& bytes) {
  return std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string goldenUser() {
  std::string b(UserRecord::kSize, '\0');
  auto put = [&](size_t offset, std::string_view text) { b.replace(offset, text.size(), text); };
  put(0, "Anna Lindqvist");         // userName at 0, NUL-terminated
  put(15, "junk");                  // after the NUL: no meaning
  b[37] = static_cast<char>(0xC8);  // securityLevel 200
  b[38] = 0x06;                     // userFlags, low byte first: 0x8006
  b[39] = static_cast<char>(0x80);  //
  b[40] = 0x11;                     // not read, kept
  b[41] = 0x22;                     //
  b[42] = 0x4F;                     // lastCallDate 0x344F: 2006-02-15
  b[43] = 0x34;                     //
  put(44, "ABCDEFGH");              // arFlags at 44
  put(53, "junk");                  // after the NUL
  return b;
}

TEST(UserRecord, DecodesEveryFieldAtItsOffset) {
  const std::string bytes = goldenUser();
  UserRecord user;
  ASSERT_TRUE(decodeUserRecord(asBytes(bytes), &user));
  EXPECT_EQ(user.userName, "Anna Lindqvist");
  EXPECT_EQ(user.securityLevel, 200);
  EXPECT_EQ(user.userFlags, 0x8006);
  EXPECT_EQ(user.kept40[0], 0x11);
  EXPECT_EQ(user.kept40[1], 0x22);
  EXPECT_EQ(user.lastCallDate, 0x344F);
  EXPECT_EQ(user.arFlags, "ABCDEFGH");
}

TEST(UserRecord, EncodeWritesTheFieldsAtTheSameOffsets) {
  UserRecord user = makeUser("Anna Lindqvist", 200, "ABCDEFGH", 0x344F, 0x8006);
  user.kept40 = {0x11, 0x22};
  std::string expected = goldenUser();
  // The encoder clears what follows a terminator.
  expected.replace(15, 4, 4, '\0');
  expected.replace(53, 4, 4, '\0');
  EXPECT_EQ(userFileBytes({user}), expected);
}

TEST(UserRecord, FullSlotsWithoutTerminatorEndAtTheSlot) {
  std::string bytes(UserRecord::kSize, '\0');
  bytes.replace(0, 37, std::string(37, 'N'));
  bytes.replace(44, 32, std::string(32, 'F'));
  bytes[37] = 'L';  // the byte right after the name slot is the level, not name
  UserRecord user;
  ASSERT_TRUE(decodeUserRecord(asBytes(bytes), &user));
  EXPECT_EQ(user.userName, std::string(37, 'N'));
  EXPECT_EQ(user.securityLevel, 'L');
  EXPECT_EQ(user.arFlags, std::string(32, 'F'));
}

TEST(UserRecord, ShortInputIsRefused) {
  const std::vector<uint8_t> bytes(UserRecord::kSize - 1);
  UserRecord user;
  EXPECT_FALSE(decodeUserRecord(bytes, &user));
}

TEST(DosDate, FieldsComeFromTheirBits) {
  struct Case {
    uint16_t packed;
    int year, month, day;
  } cases[] = {
      {0x0000, 1980, 0, 0},    // never called: no date at all
      {0x344F, 2006, 2, 15},   // 0011010 0010 01111
      {0xFF9F, 2107, 12, 31},  // the last year the field holds
      {0xFFFF, 2107, 15, 31},  // every bit set: taken as stored
      {0x0021, 1980, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    const DosDate date = decodeDosDate(c.packed);
    EXPECT_EQ(date.year, c.year);
    EXPECT_EQ(date.month, c.month);
    EXPECT_EQ(date.day, c.day);
    if (c.month <= 12) {
      EXPECT_EQ(encodeDosDate(c.year, c.month, c.day), c.packed);
    }
  }
}

}  // namespace
}  // namespace korvale
