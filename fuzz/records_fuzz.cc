// The area file MSGAREA.QOR and the parameter file KORVALE.PRM: fixed records read whole.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"
#include "records/area_record.h"
#include "records/param_record.h"

using namespace korvale;

namespace {

using AreaBytes = std::array<uint8_t, AreaRecord::kSize>;
using ParamBytes = std::array<uint8_t, ParamRecord::kSize>;

AreaBytes encodedArea(const AreaRecord& record) {
  AreaBytes bytes{};
  encodeAreaRecord(record, bytes);
  return bytes;
}

ParamBytes encodedParams(const ParamRecord& record) {
  ParamBytes bytes{};
  encodeParamRecord(record, bytes);
  return bytes;
}

void checkAreaFile(const std::string& bytes) {
  VirtualDisk disk;
  disk.addFile("MSGAREA.QOR", bytes);
  DosFiles files(disk, DriveMap());
  auto file = files.open("MSGAREA.QOR", OpenMode::kUpdate);
  FUZZ_REQUIRE(file != nullptr);
  AreaFile areas(std::move(file));
  FUZZ_REQUIRE(areas.areaCount() == bytes.size() / AreaRecord::kSize);
  const auto* all = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t k = 0; k < areas.areaCount(); ++k) {
    AreaRecord read, decoded;
    FUZZ_REQUIRE(areas.readAreaRecord(k, &read));
    FUZZ_REQUIRE(
        decodeAreaRecord(std::span(all + k * AreaRecord::kSize, AreaRecord::kSize), &decoded));
    FUZZ_REQUIRE(encodedArea(read) == encodedArea(decoded));
    FUZZ_REQUIRE(read.msgPath.size() <= 40 && read.echoTag.size() <= 26 &&
                 read.areaName.size() <= 96);
    // Written back, a record keeps every byte that is not ours; read once more, it encodes to
    // the same bytes again.
    const AreaBytes once = encodedArea(read);
    FUZZ_REQUIRE(std::equal(once.begin() + 68, once.begin() + 84, all + k * 186 + 68));
    FUZZ_REQUIRE(std::equal(once.begin() + 86, once.begin() + 90, all + k * 186 + 86));
    AreaRecord again;
    FUZZ_REQUIRE(decodeAreaRecord(once, &again));
    FUZZ_REQUIRE(encodedArea(again) == once);
  }
  AreaRecord past;
  FUZZ_REQUIRE(!areas.readAreaRecord(areas.areaCount(), &past));
}

void checkParamFile(const std::string& bytes) {
  const auto* all = reinterpret_cast<const uint8_t*>(bytes.data());
  const ParamRecord decoded = decodeParamRecord(std::span(all, bytes.size()));
  const ParamBytes once = encodedParams(decoded);
  FUZZ_REQUIRE(encodedParams(decodeParamRecord(once)) == once);

  VirtualDisk disk;
  disk.addFile("KORVALE.PRM", bytes);
  DosFiles files(disk, DriveMap());
  ParamRecord read;
  FUZZ_REQUIRE(readParamFile(files, "KORVALE.PRM", &read));
  FUZZ_REQUIRE(encodedParams(read) == once);

  // Written back through the replacement, the file is the record's 998 bytes and nothing else.
  FUZZ_REQUIRE(writeParamFile(files, "OUT.PRM", read) == ParamWrite::kWritten);
  FUZZ_REQUIRE(disk.contents("OUT.PRM") == std::string(once.begin(), once.end()));
  FUZZ_REQUIRE(disk.filePaths().size() == 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  checkAreaFile(input.piece());
  checkParamFile(input.rest());
  return 0;
}
