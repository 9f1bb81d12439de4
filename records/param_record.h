#ifndef KORVALE_RECORDS_PARAM_RECORD_H_
#define KORVALE_RECORDS_PARAM_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dos/dos_files.h"

namespace korvale {

// The system parameter file KORVALE.PRM, one record of 998 bytes:
//    0 originLine[52]      52 sysopName[36]      88 zone i16     90 net i16     92 node i16
//   94 bossNet i16         96 bossNode i16       98..112 eight access levels i16
//  114 logLevel u8        115 inactivityMinutes u8
//  116 homePath[80]       196 logFile[80]       276 nodelistPath[80]   356 reservedA[160]
//  516 textPath[80]       596 quoteHeader[80]   676 newUserFile[80]    756 welcomeFile[80]
//  836 logoffFile[80]     916 levelCrash i16    918 levelUnlistedNode i16
//  920 switchLetters[6]   926 reservedB[42]     968 reservedWord i16
//  970 gatewayZone i16    972 gatewayNet i16    974 gatewayNode i16
//  976 domain[20]         996 optionFlags u16
struct ParamRecord {
  static constexpr size_t kSize = 998;

  static constexpr uint16_t kFlagFossilHot = 0x01;
  static constexpr uint16_t kFlagNoHandles = 0x02;
  static constexpr uint16_t kFlagUpdateIndexes = 0x04;
  static constexpr uint16_t kFlagRunAtLogon = 0x08;
  static constexpr uint16_t kFlagShowNodelistOrigin = 0x10;

  std::string originLine, sysopName;
  int16_t zone = 0, net = 0, node = 0, bossNet = 0, bossNode = 0;
  int16_t levelKillSent = 0, levelFileAttach = 0, levelReadPrivate = 0, levelPostReadOnly = 0,
          levelMessageHandling = 0, levelReadTextFile = 0, levelKludgeLines = 0, levelSeenBy = 0;
  uint8_t logLevel = 0, inactivityMinutes = 0;
  std::string homePath, logFile, nodelistPath, textPath, quoteHeader, newUserFile, welcomeFile,
      logoffFile;
  int16_t levelCrash = 0, levelUnlistedNode = 0;
  std::array<char, 6> switchLetters{};
  int16_t reservedWord = 0;
  int16_t gatewayZone = 0, gatewayNet = 0, gatewayNode = 0;
  std::string domain;
  uint16_t optionFlags = 0;
};

// Decodes a whole record; bytes missing at the end of a short input read as zero.
ParamRecord decodeParamRecord(std::span<const uint8_t> in);
// Encodes every field; reserved bytes and the bytes after each text's terminator are zero.
void encodeParamRecord(const ParamRecord& record, std::span<uint8_t, ParamRecord::kSize> out);

// Opens the file for reading and update (a read-only or missing file fails), reads up to
// 998 bytes from its start and closes it. A shorter file leaves the rest of the record zero.
bool readParamFile(DosFiles& files, std::string_view fileName, ParamRecord* record);

enum class ParamWrite {
  kWritten,
  kCannotCreate,  // the file could not be created (or an existing one is read-only)
  kWriteFailed,   // created, but the record could not be written whole; nothing replaced
};

// Writes the record as the whole file. The bytes go to a temporary file in the same
// directory first, which then replaces the named file, so that an interrupted or failed
// write never leaves a short file behind. The file keeps the mode, owner and group of the
// one it replaces, or of `like` (when given) when there is none now.
ParamWrite writeParamFile(DosFiles& files, std::string_view fileName, const ParamRecord& record,
                          const HostEntry* like = nullptr);

}  // namespace korvale

#endif  // KORVALE_RECORDS_PARAM_RECORD_H_
