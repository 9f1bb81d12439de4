/*
 * Tests BlockReader against an in-memory File that counts its reads and the bytes they asked for,
 * and that can shrink or fail after the reader took its length. Each test builds a file of known
 * bytes and a reader on it. It then checks what at or upTo gives, how many reads that cost and how
 * many bytes the reads asked the file for.
 */
#include "dos/block_reader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace korvale {
namespace {

// A file in memory that counts its reads and can shrink or fail after it was opened.
class MemoryFile : public File {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t length() override { return static_cast<int64_t>(bytes_.size()); }
  // Counts the call and the bytes asked before it may fail, so failed and short reads still show
  // in reads and bytesAsked.
  int64_t readAt(uint64_t offset, void* buffer, size_t size) override {
    ++reads;
    bytesAsked += size;
    if (failReads) return -1;
    if (offset >= bytes_.size()) return 0;
    const size_t n = std::min(size, bytes_.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, bytes_.data() + offset, n);
    return static_cast<int64_t>(n);
  }
  bool writeAt(uint64_t, const void*, size_t) override { return false; }
  bool readOnly() override { return false; }
  void shrink(size_t size) { bytes_.resize(size); }

  int reads = 0;
  size_t bytesAsked = 0;
  bool failReads = false;

 private:
  std::string bytes_;
};

std::string numbered(size_t size) {
  std::string bytes(size, '\0');
  // Neighbouring bytes differ by 7 (mod 256), so bytes taken from a wrong offset fail the memcmp
  // checks.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
  return bytes;
}

TEST(BlockReader, WalkingAFileCostsOneReadPerBlock) {
  // Three whole blocks and 100 bytes more: no walk can take fewer than four reads, and the test
  // allows five.
  const size_t size = 3 * BlockReader::kBlockSize + 100;
  const std::string bytes = numbered(size);
  MemoryFile file(bytes);
  BlockReader reader(file);
  EXPECT_EQ(reader.length(), size);
  // Records of 76 bytes do not divide the block: some straddle two blocks.
  for (size_t offset = 0; offset + 76 <= size; offset += 76) {
    const auto record = reader.at(offset, 76);
    ASSERT_EQ(record.size(), 76u) << offset;
    ASSERT_EQ(std::memcmp(record.data(), bytes.data() + offset, 76), 0) << offset;
  }
  EXPECT_LE(file.reads, 5);
}

TEST(BlockReader, BytesPastTheEndAreNotThereAndCostNoRead) {
  MemoryFile file(numbered(100));
  BlockReader reader(file);
  EXPECT_EQ(reader.at(98, 2).size(), 2u);
  // Taken after a read that succeeded, so the empty results below must cost no read at all.
  const int reads = file.reads;
  // Bytes 99 and 100 end one past the length 100: empty though byte 99 exists.
  EXPECT_TRUE(reader.at(99, 2).empty());
  EXPECT_TRUE(reader.at(100, 2).empty());
  EXPECT_TRUE(reader.at(uint64_t{1} << 40, 2).empty());
  EXPECT_EQ(file.reads, reads);
}

TEST(BlockReader, GoingBackRereadsTheBlock) {
  const std::string bytes = numbered(2 * BlockReader::kBlockSize);
  MemoryFile file(bytes);
  BlockReader reader(file);
  // This moves the window to the second block, so the read at offset 10 that follows has to read
  // the first block again.
  ASSERT_EQ(reader.at(BlockReader::kBlockSize + 10, 4).size(), 4u);
  const auto early = reader.at(10, 4);
  ASSERT_EQ(early.size(), 4u);
  EXPECT_EQ(std::memcmp(early.data(), bytes.data() + 10, 4), 0);
}

TEST(BlockReader, AShrunkOrFailingFileGivesNothing) {
  MemoryFile shrunk(numbered(1000));
  BlockReader fromShrunk(shrunk);
  // The reader keeps the length 1000 it took, so only the read can show the shrink; 495 plus 10
  // crosses the new end at 500.
  shrunk.shrink(500);
  EXPECT_TRUE(fromShrunk.at(600, 10).empty());
  EXPECT_TRUE(fromShrunk.at(495, 10).empty());

  MemoryFile failing(numbered(1000));
  BlockReader fromFailing(failing);
  failing.failReads = true;
  EXPECT_TRUE(fromFailing.at(0, 10).empty());
}

TEST(BlockReader, AnEmptyFileHoldsNothing) {
  MemoryFile file("");
  BlockReader reader(file);
  EXPECT_EQ(reader.length(), 0u);
  EXPECT_TRUE(reader.at(0, 2).empty());
  // A length of 0 answers the read with no call on the file.
  EXPECT_EQ(file.reads, 0);
}

TEST(BlockReader, TurningToAnotherFileForgetsTheOldOnesBytes) {
  MemoryFile first(numbered(1000));
  MemoryFile second(std::string(200, 'x'));
  BlockReader reader(first);
  ASSERT_EQ(reader.at(10, 4).size(), 4u);
  // Offset 10 was read from the first file; the bytes must now be the second's 'x', and 300 lies
  // past its length 200.
  reader.reset(second);
  EXPECT_EQ(reader.length(), 200u);
  const auto bytes = reader.at(10, 4);
  ASSERT_EQ(bytes.size(), 4u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "xxxx");
  EXPECT_TRUE(reader.at(300, 4).empty());
}

// Reading block after block, as the search reads an index: what a read gives is taken, also
// when it is short, and nothing is read past the bytes asked for or the length.
TEST(BlockReader, UpToGivesWhatTheReadGivesAndReadsNoMore) {
  // A small block so that the cases reach its limit. In "the file shrank", 100 bytes are asked
  // because the reader's length is still 1000, and the file of 950 gives 50.
  const size_t kBlock = 300;
  struct Case {
    const char* name;
    uint64_t offset;
    size_t size;
    size_t shrinkTo;  // the file's size at the read; 1000 when it stays
    bool failReads;
    size_t given;
    size_t asked;  // bytes the read asked the file for
  } cases[] = {
      {"inside the file", 100, 200, 1000, false, 200, 200},
      {"more than a block", 0, 400, 1000, false, 300, 300},
      {"up to the length", 900, 300, 1000, false, 100, 100},
      {"at the length", 1000, 10, 1000, false, 0, 0},
      {"past the length", 5000, 10, 1000, false, 0, 0},
      {"the file shrank", 900, 100, 950, false, 50, 100},
      {"the file shrank before the bytes", 900, 100, 800, false, 0, 100},
      {"the read failed", 0, 100, 1000, true, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = numbered(1000);
    MemoryFile file(bytes);
    BlockReader reader(file, kBlock);
    // Shrunk after the reader took the length 1000, as another program could do.
    file.shrink(c.shrinkTo);
    file.failReads = c.failReads;
    const auto block = reader.upTo(c.offset, c.size);
    ASSERT_EQ(block.size(), c.given);
    if (c.given > 0) {
      EXPECT_EQ(std::memcmp(block.data(), bytes.data() + c.offset, c.given), 0);
    }
    EXPECT_EQ(file.bytesAsked, c.asked);
  }
}

TEST(BlockReader, UpToWalksAFileBlockAfterBlock) {
  const std::string bytes = numbered(1000);
  MemoryFile file(bytes);
  // 380, 380 and 240 bytes take three reads; the call at offset 1000 is at the length and reads
  // nothing.
  BlockReader reader(file, 380);
  std::string read;
  for (uint64_t offset = 0;;) {
    const auto block = reader.upTo(offset, 380);
    if (block.empty()) break;
    read.append(block.begin(), block.end());
    offset += block.size();
  }
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(file.reads, 3);
}

}  // namespace
}  // namespace korvale
