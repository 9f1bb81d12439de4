/*
 * Converts area records between their 186-byte layout and AreaRecord, and reads them by area
 * number from an area file. Decoding and encoding share one set of offsets and copy the two kept
 * byte runs through unchanged, so a decoded record encodes back to its own bytes when nothing
 * follows its text terminators. readAreaRecord reads at the area number times 186 through a block
 * reader. A read that yields fewer bytes, as one past the last record does, is refused by the
 * decoder and gives false.
 */
#include "records/area_record.h"

#include <algorithm>
#include <utility>

#include "text/fixed_text.h"
#include "text/little_endian.h"

namespace korvale {

bool decodeAreaRecord(std::span<const uint8_t> in, AreaRecord* out) {
  if (in.size() < AreaRecord::kSize) return false;
  out->msgPath = fixedText(in.subspan(0, 40));
  out->echoTag = fixedText(in.subspan(40, 26));
  out->readLevel = in[66];
  out->groupLetter = static_cast<char>(in[67]);
  std::copy_n(&in[68], 16, out->kept68.begin());
  out->areaFlags = decodeLE16(&in[84]);
  std::copy_n(&in[86], 4, out->kept86.begin());
  out->areaName = fixedText(in.subspan(90, 96));
  return true;
}

void encodeAreaRecord(const AreaRecord& record, std::span<uint8_t, AreaRecord::kSize> out) {
  putFixedText(out.subspan(0, 40), record.msgPath);
  putFixedText(out.subspan(40, 26), record.echoTag);
  out[66] = record.readLevel;
  out[67] = static_cast<uint8_t>(record.groupLetter);
  std::copy(record.kept68.begin(), record.kept68.end(), &out[68]);
  encodeLE16(&out[84], record.areaFlags);
  std::copy(record.kept86.begin(), record.kept86.end(), &out[86]);
  putFixedText(out.subspan(90, 96), record.areaName);
}

AreaFile::AreaFile(std::unique_ptr<File> file) : file_(std::move(file)), reader_(*file_) {}

bool AreaFile::readAreaRecord(size_t areaNumber, AreaRecord* record) {
  return decodeAreaRecord(
      reader_.at(static_cast<uint64_t>(areaNumber) * AreaRecord::kSize, AreaRecord::kSize), record);
}

}  // namespace korvale
