#include "dos/text_reader.h"

#include <gtest/gtest.h>

#include "tests/virtual_disk.h"

namespace korvale {
namespace {

std::vector<std::string> readAll(const std::string& bytes, size_t limit) {
  VirtualDisk disk;
  disk.addFile("F", bytes);
  auto file = disk.open("F", HostOpen::kRead, nullptr, EntryKind::kUnknown);
  TextReader reader(*file);
  std::vector<std::string> lines;
  std::string line;
  while (reader.readLine(limit, &line)) lines.push_back(line);
  EXPECT_FALSE(reader.readLine(limit, &line));
  EXPECT_EQ(line, "");
  return lines;
}

TEST(TextReader, LineEndsAndLimits) {
  struct Case {
    std::string bytes;
    size_t limit;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\nc", 10, {"a\n", "b\n", "c"}},
      {"abc\r\r\n", 10, {"abc\r\n"}},           // CR LF reads as LF, a lone CR stays
      {"abcdef\r\nnext\n", 3, {"abc", "nex"}},  // the rest of a longer line is dropped
      {"abc\r\n", 4, {"abc\n"}},                // the line end counts as one character
      {"abc\r\nnext\n", 3, {"abc", "nex"}},
      {"abcdef\r\r\nnext\n", 3, {"abc", "nex"}},  // a lone CR is no line end
      {"abcdef", 3, {"abc"}},
      {"", 5, {}},
      {"\r\n\r\n", 5, {"\n", "\n"}},
      {std::string(5000, 'x') + "\nnext\n", 4096, {std::string(4096, 'x'), "next\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 20)));
    EXPECT_EQ(readAll(c.bytes, c.limit), c.lines);
  }
}

}  // namespace
}  // namespace korvale
