// POSTSCAN.IDX and the headers of stored messages, read by the waiting-mail search: the
// number lines and the count it shows must agree with the records it was given.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"
#include "postscan/index_record.h"
#include "postscan/postscan.h"
#include "tests/fake_console.h"
#include "tests/recording_fossil.h"
#include "tools/board_builder.h"

using namespace korvale;

namespace {

constexpr size_t kMaxMessages = 12;

// The oracle's own case rule, kept apart from the code under test so that a fault there
// shows: the same bytes, or the same letter of A-Z in the other case.
bool sameName(std::string_view name, std::string_view caller) {
  if (name.size() != caller.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(name[i]) | 0x20;
    const unsigned char b = static_cast<unsigned char>(caller[i]) | 0x20;
    if (name[i] != caller[i] && !(a == b && a >= 'a' && a <= 'z')) return false;
  }
  return true;
}

bool forCaller(std::string_view name, uint16_t attributeWord, bool includeReceived) {
  return (sameName(name, "Johnny") || sameName(name, "John Smith")) &&
         (includeReceived || (attributeWord & 0x0004) == 0);
}

// The numbers shown on the "Messages: " lines of the local screen.
size_t numbersShown(const std::string& screen) {
  size_t count = 0;
  size_t at = 0;
  while ((at = screen.find("Messages: ", at)) != std::string::npos) {
    at += 10;
    const size_t end = screen.find("\r\n", at);
    FUZZ_REQUIRE(end != std::string::npos);
    const std::string line = screen.substr(at, end - at);
    // A line is shown as soon as it passes 60 characters.
    FUZZ_REQUIRE(!line.empty() && line.size() <= 60 + 8);
    count += 1 + static_cast<size_t>(std::count(line.begin(), line.end(), ','));
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint8_t options = input.byte();
  const bool includeReceived = (options & 1) != 0;
  const std::string index = input.piece();

  // The codec on its own: a record written back reads as the same record.
  for (size_t at = 0; at + IndexRecord::kSize <= index.size(); at += IndexRecord::kSize) {
    IndexRecordView record;
    FUZZ_REQUIRE(decodeIndexRecord(
        std::span(reinterpret_cast<const uint8_t*>(index.data()) + at, IndexRecord::kSize),
        &record));
    FUZZ_REQUIRE(record.toUserName.size() <= 36);
    std::array<uint8_t, IndexRecord::kSize> bytes{};
    encodeIndexRecord({std::string(record.toUserName), record.attributeWord}, bytes);
    IndexRecordView again;
    FUZZ_REQUIRE(decodeIndexRecord(bytes, &again));
    FUZZ_REQUIRE(again.toUserName == record.toUserName.substr(0, 35));
    FUZZ_REQUIRE(again.attributeWord == record.attributeWord);
  }

  VirtualDisk disk;
  ParamRecord params;
  disk.addFile("KORVALE.PRM", paramFileBytes(params));
  disk.addFile("KORVALE.SYS", smallBoardDoorFile());
  disk.addFile("MSGAREA.QOR",
               areaFileBytes({makeArea("IDX\\", "Indexed"), makeArea("MSG\\", "Scanned")}));
  disk.addFile("IDX/POSTSCAN.IDX", index);
  size_t expected = 0;
  for (size_t at = 0; at + IndexRecord::kSize <= index.size(); at += IndexRecord::kSize) {
    IndexRecordView record;
    decodeIndexRecord(
        std::span(reinterpret_cast<const uint8_t*>(index.data()) + at, IndexRecord::kSize),
        &record);
    if (forCaller(record.toUserName, record.attributeWord, includeReceived)) ++expected;
  }
  disk.addDirectory("MSG");
  for (size_t n = 1; n <= kMaxMessages && !input.empty(); ++n) {
    const std::string message = input.piece();
    disk.addFile("MSG/" + std::to_string(n) + ".MSG", message);
    MessageHeader header;
    if (decodeMessageHeader(
            std::span(reinterpret_cast<const uint8_t*>(message.data()), message.size()), &header) &&
        forCaller(header.toUserName, header.attributeWord, includeReceived)) {
      ++expected;
    }
  }

  DosFiles files(disk, DriveMap());
  FakeConsole screen;
  RecordingFossil fossil;
  PostscanHost host{files, screen, fossil, fossil.portSettings()};
  std::vector<std::string> arguments;
  if (includeReceived) arguments.push_back("-R");
  if (options & 2) arguments.push_back("-N");
  FUZZ_REQUIRE(runPostscan(arguments, host) == 0);
  FUZZ_REQUIRE(numbersShown(screen.output) == expected);
  const std::string summary = expected == 0 ? "Sorry, No messages waiting for you\r\n"
                              : expected == 1
                                  ? "Found 1 message for you!\r\n"
                                  : "Found " + std::to_string(expected) + " messages for you!\r\n";
  FUZZ_REQUIRE(screen.output.ends_with(summary));
  return 0;
}
