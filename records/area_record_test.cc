/*
 * Checks the 186-byte area record coder against a hand-built record, and checks AreaFile's
 * counting and lookup over an in-memory disk. goldenArea puts each field at its documented offset
 * and distinct bytes in the kept runs, so a shifted copy would show. The decode test reads the
 * golden record field by field, and the round-trip test encodes it back through areaFileBytes.
 */
#include "records/area_record.h"

#include <gtest/gtest.h>

#include "tests/virtual_disk.h"
#include "text/format.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

std::string goldenArea() {
  std::string b(AreaRecord::kSize, '\0');
  auto put = [&](size_t offset, std::string_view text) { b.replace(offset, text.size(), text); };
  put(0, "C:\\MSGS\\");                                       // msgPath at 0
  put(40, "FIDOTECH");                                        // echoTag at 40
  b[66] = static_cast<char>(200);                             // readLevel
  b[67] = 'B';                                                // groupLetter
  for (int i = 68; i < 84; ++i) b[i] = static_cast<char>(i);  // kept
  // Stored as 0x02 then 0x81, which decodes to 0x8102.
  b[84] = 0x02;                                               // areaFlags, low byte first
  b[85] = 0x81;
  put(86, "\x01\x02\x03\x04");  // kept
  put(90, "Technology");        // areaName at 90
  return b;
}

TEST(AreaRecord, DecodesEveryFieldAtItsOffset) {
  const std::string bytes = goldenArea();
  AreaRecord area;
  ASSERT_TRUE(decodeAreaRecord(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &area));
  EXPECT_EQ(area.msgPath, "C:\\MSGS\\");
  EXPECT_EQ(area.echoTag, "FIDOTECH");
  EXPECT_EQ(area.readLevel, 200);
  EXPECT_EQ(area.groupLetter, 'B');
  EXPECT_EQ(area.areaFlags, 0x8102);
  EXPECT_EQ(area.areaName, "Technology");
  EXPECT_EQ(area.kept68[0], 68);
  EXPECT_EQ(area.kept86[3], 4);
}

// The golden record has nothing after its text terminators, so encoding must give back every byte,
// the kept runs included.
TEST(AreaRecord, RoundTripKeepsTheBytesItDoesNotUse) {
  const std::string bytes = goldenArea();
  AreaRecord area;
  ASSERT_TRUE(decodeAreaRecord(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &area));
  EXPECT_EQ(areaFileBytes({area}), bytes);
}

TEST(AreaRecord, ShortInputIsRefused) {
  const std::vector<uint8_t> bytes(AreaRecord::kSize - 1);
  AreaRecord area;
  EXPECT_FALSE(decodeAreaRecord(bytes, &area));
}

// A record of all 'x' has no terminator anywhere, so each text field takes its whole slot: 40, 26
// and 96 characters.
TEST(AreaRecord, FullSlotsWithoutTerminatorEndAtTheSlot) {
  std::string bytes(AreaRecord::kSize, 'x');
  AreaRecord area;
  ASSERT_TRUE(decodeAreaRecord(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &area));
  EXPECT_EQ(area.msgPath.size(), 40u);
  EXPECT_EQ(area.echoTag.size(), 26u);
  EXPECT_EQ(area.areaName.size(), 96u);
}

// 352 records are 65,472 bytes, the most below 65,536, while 400 records are 74,400 bytes and go
// past a 16-bit length. The trailing bytes in some cases are fewer than one record and must not
// count as one.
TEST(AreaFile, CountsWholeRecordsAndReadsThemByPosition) {
  struct Case {
    size_t records;
    size_t extraBytes;
  } cases[] = {{0, 0}, {0, 100}, {3, 0}, {3, 100}, {352, 0}, {400, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.records << " records + " << c.extraBytes);
    std::vector<AreaRecord> areas;
    for (size_t i = 0; i < c.records; ++i) {
      areas.push_back(makeArea(formatText("P%zu\\", i), formatText("Area %zu", i)));
    }
    VirtualDisk disk;
    disk.addFile("MSGAREA.QOR", areaFileBytes(areas) + std::string(c.extraBytes, 'z'));
    // Opened read-only straight from the disk, without going through DosFiles.
    AreaFile file(disk.open("MSGAREA.QOR", HostOpen::kRead, nullptr, EntryKind::kUnknown));
    ASSERT_EQ(file.areaCount(), c.records);
    for (size_t i = c.records; i-- > 0;) {  // backwards, across block boundaries
      AreaRecord area;
      ASSERT_TRUE(file.readAreaRecord(i, &area));
      EXPECT_EQ(area.areaName, "Area " + std::to_string(i));
    }
    AreaRecord area;
    // The number just past the last record must fail, also when trailing bytes follow, since 100
    // or 7 extra bytes make no record.
    EXPECT_FALSE(file.readAreaRecord(c.records, &area));
  }
}

}  // namespace
}  // namespace korvale
