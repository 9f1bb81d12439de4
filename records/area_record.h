#ifndef KORVALE_RECORDS_AREA_RECORD_H_
#define KORVALE_RECORDS_AREA_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "dos/block_reader.h"
#include "dos/disk_interface.h"

namespace korvale {

// One area of MSGAREA.QOR, 186 bytes:
//   0 msgPath[40]  40 echoTag[26]  66 readLevel  67 groupLetter  68 (16 kept)
//  84 areaFlags u16  86 (4 kept)  90 areaName[96]
struct AreaRecord {
  static constexpr size_t kSize = 186;
  static constexpr uint16_t kEchoFlag = 0x0002;

  std::string msgPath, echoTag, areaName;
  uint8_t readLevel = 0;
  char groupLetter = 0;
  uint16_t areaFlags = 0;
  std::array<uint8_t, 16> kept68{};  // bytes 68-83, not ours; written back as read
  std::array<uint8_t, 4> kept86{};   // bytes 86-89, likewise
};

// False when fewer than kSize bytes are given.
bool decodeAreaRecord(std::span<const uint8_t> in, AreaRecord* out);
void encodeAreaRecord(const AreaRecord& record, std::span<uint8_t, AreaRecord::kSize> out);

// The open area file MSGAREA.QOR: a plain sequence of records whose positions are the area
// numbers. Records are read in blocks, so walking the areas costs few reads.
class AreaFile {
 public:
  explicit AreaFile(std::unique_ptr<File> file);

  // The number of whole records. Every whole record counts, also in files of 64 KiB and
  // more; a partial record at the end is ignored.
  size_t areaCount() const { return static_cast<size_t>(reader_.length() / AreaRecord::kSize); }

  // Reads the record of an area number below areaCount(); false on a read error.
  bool readAreaRecord(size_t areaNumber, AreaRecord* record);

 private:
  std::unique_ptr<File> file_;
  BlockReader reader_;
};

}  // namespace korvale

#endif  // KORVALE_RECORDS_AREA_RECORD_H_
