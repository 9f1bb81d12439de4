#ifndef KORVALE_TOOLS_BOARD_BUILDER_H_
#define KORVALE_TOOLS_BOARD_BUILDER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "postscan/index_record.h"
#include "readlist/user_record.h"
#include "records/area_record.h"
#include "records/param_record.h"

namespace korvale {

// Builds board files in a host directory with the project's own record encoders: for the
// tests, the demo board and the benchmarks.
class BoardBuilder {
 public:
  explicit BoardBuilder(std::string root) : root_(std::move(root)) {}
  const std::string& root() const { return root_; }

  // The host path of a path relative to the board's root ("/" separators).
  std::string path(std::string_view relative) const;

  // Writes a file, making its directories; aborts the program when that fails.
  void writeFile(std::string_view relative, std::string_view bytes) const;
  std::string readFile(std::string_view relative) const;
  bool exists(std::string_view relative) const;
  void makeDirectory(std::string_view relative) const;
  // Takes every write bit away (a DOS read-only file).
  void makeReadOnly(std::string_view relative) const;

  void writeParamFile(const ParamRecord& record, std::string_view name = "KORVALE.PRM") const;
  void writeAreaFile(const std::vector<AreaRecord>& areas) const;
  // The door file from its lines, each ended with CR LF.
  void writeDoorFile(const std::vector<std::string>& lines,
                     std::string_view name = "KORVALE.SYS") const;
  // A stored message named "<number>.MSG" in directory (or under fileName when given).
  void writeMessage(std::string_view directory, uint32_t number, std::string_view toUserName,
                    uint16_t attributeWord, std::string_view fileName = {}) const;
  void writeIndex(std::string_view directory, const std::vector<IndexRecord>& records,
                  std::string_view fileName = "POSTSCAN.IDX") const;
  void writeUserFile(const std::vector<UserRecord>& users,
                     std::string_view name = "USERINFO.QOR") const;
  // An area's last-read file: one 16-bit marker per user number, in directory ("" for the
  // board's root).
  void writeLastReadFile(std::string_view directory, const std::vector<uint16_t>& markers,
                         std::string_view fileName = "LASTREAD.QOR") const;

 private:
  std::string root_;
};

// The bytes of records and files.
std::string areaFileBytes(const std::vector<AreaRecord>& areas);
std::string paramFileBytes(const ParamRecord& record);
std::string messageBytes(std::string_view toUserName, uint16_t attributeWord,
                         std::string_view body = "Hello.\r");
std::string indexBytes(const std::vector<IndexRecord>& records);

// An area record with the fields the programs use.
AreaRecord makeArea(std::string msgPath, std::string areaName, uint8_t readLevel = 0,
                    char groupLetter = '@', std::string echoTag = {}, uint16_t areaFlags = 0);

std::string userFileBytes(const std::vector<UserRecord>& users);
std::string lastReadBytes(const std::vector<uint16_t>& markers);

// A user record with the fields the programs use.
UserRecord makeUser(std::string userName, uint8_t securityLevel, std::string arFlags,
                    uint16_t lastCallDate, uint16_t userFlags = 0);

}  // namespace korvale

#endif  // KORVALE_TOOLS_BOARD_BUILDER_H_
