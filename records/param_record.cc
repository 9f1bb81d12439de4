/*
 * Reads and writes the 998-byte parameter record, converting between its fixed little-endian
 * layout and ParamRecord. A single field walker, eachField, holds every offset, and decode and
 * encode each hand it lambdas that read from or write to the byte buffer, so the two directions
 * cannot disagree on the layout. readParamFile feeds decodeParamRecord with whatever prefix of the
 * file exists. writeParamFile encodes the record into a stack buffer and writes it through a
 * DosFiles replacement that only takes the file's place on commit.
 */
#include "records/param_record.h"

#include <algorithm>
#include <vector>

#include "text/fixed_text.h"
#include "text/little_endian.h"

namespace korvale {

namespace {

// One place for every field's offset, used by both directions.
template <typename Record, typename Text, typename I16, typename U8, typename U16>
void eachField(Record& r, Text text, I16 i16, U8 u8, U16 u16) {
  // Each callback gets the offset, the width for text, and a reference to the field, so decode
  // assigns through it and encode reads from it. The two reserved gaps (356..515 and 926..967) are
  // never visited: decode ignores them, and encode leaves them at the zeros it filled in first.
  text(0, 52, r.originLine);
  text(52, 36, r.sysopName);
  i16(88, r.zone);
  i16(90, r.net);
  i16(92, r.node);
  i16(94, r.bossNet);
  i16(96, r.bossNode);
  i16(98, r.levelKillSent);
  i16(100, r.levelFileAttach);
  i16(102, r.levelReadPrivate);
  i16(104, r.levelPostReadOnly);
  i16(106, r.levelMessageHandling);
  i16(108, r.levelReadTextFile);
  i16(110, r.levelKludgeLines);
  i16(112, r.levelSeenBy);
  u8(114, r.logLevel);
  u8(115, r.inactivityMinutes);
  text(116, 80, r.homePath);
  text(196, 80, r.logFile);
  text(276, 80, r.nodelistPath);
  text(516, 80, r.textPath);
  text(596, 80, r.quoteHeader);
  text(676, 80, r.newUserFile);
  text(756, 80, r.welcomeFile);
  text(836, 80, r.logoffFile);
  i16(916, r.levelCrash);
  i16(918, r.levelUnlistedNode);
  i16(968, r.reservedWord);
  i16(970, r.gatewayZone);
  i16(972, r.gatewayNet);
  i16(974, r.gatewayNode);
  text(976, 20, r.domain);
  u16(996, r.optionFlags);
}

// switchLetters is a raw array of six chars with no terminator, so it is copied byte for byte
// outside eachField rather than going through the text callbacks.
constexpr size_t kSwitchLetters = 920;

}  // namespace

ParamRecord decodeParamRecord(std::span<const uint8_t> in) {
  std::array<uint8_t, ParamRecord::kSize> bytes{};
  // Copying into a zeroed full-size array lets a short or empty input decode without reading past
  // its end; for example, a 96-byte input leaves bossNode (offset 96) and every later field zero.
  std::copy_n(in.begin(), std::min(in.size(), bytes.size()), bytes.begin());
  const std::span<const uint8_t> b(bytes);
  ParamRecord r;
  eachField(
      r, [&](size_t at, size_t width, std::string& s) { s = fixedText(b.subspan(at, width)); },
      [&](size_t at, int16_t& v) { v = static_cast<int16_t>(decodeLE16(&b[at])); },
      [&](size_t at, uint8_t& v) { v = b[at]; },
      [&](size_t at, uint16_t& v) { v = decodeLE16(&b[at]); });
  // This comes after eachField so it does not depend on the walker's order; it copies exactly six
  // bytes from offset 920.
  std::copy_n(&b[kSwitchLetters], r.switchLetters.size(), r.switchLetters.begin());
  return r;
}

void encodeParamRecord(const ParamRecord& record, std::span<uint8_t, ParamRecord::kSize> out) {
  // Zeroing first is what leaves the reserved ranges and the bytes after each text's end as zero.
  std::fill(out.begin(), out.end(), 0);
  eachField(
      record,
      [&](size_t at, size_t width, const std::string& s) {
        putFixedText(out.subspan(at, width), s);
      },
      [&](size_t at, int16_t v) { encodeLE16(&out[at], static_cast<uint16_t>(v)); },
      [&](size_t at, uint8_t v) { out[at] = v; },
      [&](size_t at, uint16_t v) { encodeLE16(&out[at], v); });
  // The six letters are written unchanged, so a NUL inside them is kept as it is.
  std::copy(record.switchLetters.begin(), record.switchLetters.end(), &out[kSwitchLetters]);
}

bool readParamFile(DosFiles& files, std::string_view fileName, ParamRecord* record) {
  auto file = files.open(fileName, OpenMode::kUpdate);
  if (file == nullptr) return false;
  std::vector<uint8_t> bytes(ParamRecord::kSize);
  const int64_t n = file->readAt(0, bytes.data(), bytes.size());
  // A negative count from readAt is treated as no bytes, so the record decodes as all zeros and
  // the function still returns true.
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  *record = decodeParamRecord(bytes);
  return true;
}

ParamWrite writeParamFile(DosFiles& files, std::string_view fileName, const ParamRecord& record,
                          const HostEntry* like) {
  DosFiles::Replacement replacement = files.createReplacement(fileName, like);
  if (replacement.file == nullptr) return ParamWrite::kCannotCreate;
  std::array<uint8_t, ParamRecord::kSize> bytes;
  encodeParamRecord(record, bytes);
  // On a failed write the replacement is discarded, so the existing file is left untouched.
  if (!replacement.file->writeAt(0, bytes.data(), bytes.size())) {
    files.discard(&replacement);
    return ParamWrite::kWriteFailed;
  }
  // A failed commit is reported as kCannotCreate, the same as a failed creation; a failed rename
  // in the tests shows this.
  return files.commit(&replacement) ? ParamWrite::kWritten : ParamWrite::kCannotCreate;
}

}  // namespace korvale
