/*
 * Checks the byte layouts of index records and message headers: golden bytes, the 35-character
 * write bound and 36-byte read bound on names, decoding in place, and that a record built from a
 * header's bytes equals one encoded from its decoded fields.
 */
#include "postscan/index_record.h"

#include <gtest/gtest.h>

#include <array>

#include "tools/board_builder.h"

namespace korvale {
namespace {

// Views a string's bytes without copying, so the tests can compare a decoded name's address with
// the string's.
std::span<const uint8_t> bytesOf(const std::string& s) {
  return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(IndexRecord, GoldenBytes) {
  std::string expected(38, '\0');
  expected.replace(0, 10, "John Smith");  // toUserName at 0, NUL-terminated
  expected[36] = 0x05;                    // attributeWord at 36, low byte first
  expected[37] = 0x01;
  EXPECT_EQ(indexBytes({IndexRecord{"John Smith", 0x0105}}), expected);
  IndexRecordView back;
  ASSERT_TRUE(decodeIndexRecord(bytesOf(expected), &back));
  EXPECT_EQ(back.toUserName, "John Smith");
  EXPECT_EQ(back.toUserName.data(), expected.data());  // read where it lies, not copied
  EXPECT_EQ(back.attributeWord, 0x0105);
}

TEST(IndexRecord, NamesAreBoundedBothWays) {
  const std::string written = indexBytes({IndexRecord{std::string(40, 'n'), 0}});
  EXPECT_EQ(written.substr(0, 36), std::string(35, 'n') + '\0');
  std::string full(38, 'n');
  IndexRecordView read;
  ASSERT_TRUE(decodeIndexRecord(bytesOf(full), &read));
  // Thirty-six bytes with no NUL decode as a 36-character name; bytes 36 and 37 are only the
  // attribute word.
  EXPECT_EQ(read.toUserName, std::string(36, 'n'));
  // Thirty-seven bytes are one short of a record.
  EXPECT_FALSE(decodeIndexRecord(bytesOf(full.substr(0, 37)), &read));
}

TEST(MessageHeader, TakesRecipientAndAttributes) {
  const std::string message = messageBytes("Joe Caller", MessageHeader::kPrivate | 0x0004);
  MessageHeader header;
  ASSERT_TRUE(decodeMessageHeader(bytesOf(message), &header));
  EXPECT_EQ(header.toUserName, "Joe Caller");
  EXPECT_EQ(header.toUserName.data(), message.data() + 36);
  // kPrivate 0x0001 combined with 0x0004 gives 0x0005.
  EXPECT_EQ(header.attributeWord, 0x0005);
  EXPECT_FALSE(decodeMessageHeader(bytesOf(message.substr(0, 189)), &header));
}

TEST(IndexRecord, BuiltInPlaceFromAHeaderAsFromItsDecodedFields) {
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"a short name", messageBytes("Joe Caller", 0x0105)},
      {"a name filling its slot", messageBytes(std::string(36, 'N'), 2)},
      {"bytes after the NUL", [] {
         std::string m = messageBytes("Ann", 4);
         // Bytes after the NUL must not reach the record, just as the decoded name ends at the
         // NUL.
         m.replace(36 + 4, 10, "left-overs");  // a tosser's buffer after the name's end
         return m;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessageHeader header;
    ASSERT_TRUE(decodeMessageHeader(bytesOf(c.message), &header));
    std::array<uint8_t, IndexRecord::kSize> inPlace;
    // Prefilled with 0xEE so that any byte the in-place build leaves unwritten differs from the
    // encoded record.
    inPlace.fill(0xEE);
    encodeIndexRecordOfHeader(
        std::span<const uint8_t, MessageHeader::kSize>(bytesOf(c.message).first<190>()),
        inPlace);
    EXPECT_EQ(std::string(inPlace.begin(), inPlace.end()),
              indexBytes({{std::string(header.toUserName), header.attributeWord}}));
  }
}

}  // namespace
}  // namespace korvale
