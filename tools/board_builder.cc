/*
 * Writes a board under a host root directory. Each write helper turns records into bytes with a
 * free function and passes them to writeFile, which joins the relative name to the root through
 * path, creates missing parent directories and aborts the process on a failed write. The byte
 * functions place fixed-size records end to end with no header or count. Record i sits at i times
 * the record size, and an empty vector yields an empty file.
 */
#include "tools/board_builder.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/fixed_text.h"
#include "text/little_endian.h"

namespace korvale {

namespace fs = std::filesystem;

std::string BoardBuilder::path(std::string_view relative) const {
  // An empty relative name returns the root itself, not the root with a trailing slash.
  return relative.empty() ? root_ : root_ + "/" + std::string(relative);
}

void BoardBuilder::writeFile(std::string_view relative, std::string_view bytes) const {
  const fs::path target = path(relative);
  std::error_code ignored;
  // Errors are ignored here. If the directory cannot be made, the open below fails and the stream
  // check after the write aborts.
  fs::create_directories(target.parent_path(), ignored);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "board builder: cannot write %s\n", target.c_str());
    std::abort();
  }
}

std::string BoardBuilder::readFile(std::string_view relative) const {
  // A missing file leaves the stream unopened, so nothing is copied and the result is an empty
  // string.
  std::ifstream in(path(relative), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool BoardBuilder::exists(std::string_view relative) const {
  std::error_code ignored;
  // The error_code overload makes a path that cannot be examined count as absent instead of
  // throwing.
  return fs::exists(path(relative), ignored);
}

void BoardBuilder::makeDirectory(std::string_view relative) const {
  // Unlike writeFile, this call uses the overload without error_code, so a failure throws
  // std::filesystem::filesystem_error.
  fs::create_directories(path(relative));
}

// Mode 0444 keeps read permission for owner, group and others. The result of chmod is not checked.
void BoardBuilder::makeReadOnly(std::string_view relative) const {
  ::chmod(path(relative).c_str(), 0444);
}

void BoardBuilder::writeParamFile(const ParamRecord& record, std::string_view name) const {
  writeFile(name, paramFileBytes(record));
}

void BoardBuilder::writeAreaFile(const std::vector<AreaRecord>& areas) const {
  writeFile("MSGAREA.QOR", areaFileBytes(areas));
}

void BoardBuilder::writeDoorFile(const std::vector<std::string>& lines,
                                 std::string_view name) const {
  std::string text;
  // Every line, the last one included, gets CR LF, so {"0", "X"} becomes "0\r\nX\r\n". An empty
  // list writes an empty file.
  for (const std::string& line : lines) text += line + "\r\n";
  writeFile(name, text);
}

void BoardBuilder::writeMessage(std::string_view directory, uint32_t number,
                                std::string_view toUserName, uint16_t attributeWord,
                                std::string_view fileName) const {
  // Number 7 with no fileName gives "7.MSG". A given fileName replaces the numbered name entirely,
  // which allows lower-case names on disk.
  const std::string name =
      fileName.empty() ? std::to_string(number) + ".MSG" : std::string(fileName);
  writeFile(std::string(directory) + "/" + name, messageBytes(toUserName, attributeWord));
}

void BoardBuilder::writeIndex(std::string_view directory, const std::vector<IndexRecord>& records,
                              std::string_view fileName) const {
  writeFile(std::string(directory) + "/" + std::string(fileName), indexBytes(records));
}

std::string areaFileBytes(const std::vector<AreaRecord>& areas) {
  std::string bytes;
  for (const AreaRecord& area : areas) {
    // The record is zero-filled before encoding, so any byte the encoder leaves alone is written
    // as zero.
    std::array<uint8_t, AreaRecord::kSize> record{};
    encodeAreaRecord(area, record);
    bytes.append(record.begin(), record.end());
  }
  return bytes;
}

std::string paramFileBytes(const ParamRecord& record) {
  std::array<uint8_t, ParamRecord::kSize> bytes{};
  encodeParamRecord(record, bytes);
  return std::string(bytes.begin(), bytes.end());
}

std::string messageBytes(std::string_view toUserName, uint16_t attributeWord,
                         std::string_view body) {
  // FTS-0001 stored message: 0 fromUserName[36] 36 toUserName[36] 72 subject[72]
  // 144 dateTime[20] 164 timesRead 166 destNode 168 origNode 170 cost 172 origNet
  // 174 destNet 176 (8 reserved) 184 replyTo 186 attributeWord 188 nextReply 190 text
  std::array<uint8_t, 190> header{};
  // The header is value-initialized, so every field not written below, such as the nodes, cost and
  // replyTo, stays zero.
  putFixedText(std::span(header).subspan(0, 36), "Sysop");
  // The recipient is copied as given, up to 36 bytes, so that a test can fill the slot.
  for (size_t i = 0; i < toUserName.size() && i < 36; ++i) {
    // No terminator is added. A 36-byte name fills the slot completely, and a shorter one relies
    // on the zeroed bytes after it.
    header[36 + i] = static_cast<uint8_t>(toUserName[i]);
  }
  putFixedText(std::span(header).subspan(72, 72), "Test");
  putFixedText(std::span(header).subspan(144, 20), "01 Jan 26  12:00:00");
  // The attribute word is stored little-endian at offset 186, following the layout listed above.
  encodeLE16(&header[186], attributeWord);
  std::string bytes(header.begin(), header.end());
  bytes.append(body);
  // A single NUL ends the body, so the default body "Hello.\r" gives a file of 190 + 7 + 1 = 198
  // bytes.
  bytes.push_back('\0');
  return bytes;
}

std::string indexBytes(const std::vector<IndexRecord>& records) {
  std::string bytes;
  for (const IndexRecord& record : records) {
    std::array<uint8_t, IndexRecord::kSize> out{};
    encodeIndexRecord(record, out);
    bytes.append(out.begin(), out.end());
  }
  return bytes;
}

AreaRecord makeArea(std::string msgPath, std::string areaName, uint8_t readLevel, char groupLetter,
                    std::string echoTag, uint16_t areaFlags) {
  // Fields not set by a parameter keep AreaRecord's default values.
  AreaRecord area;
  area.msgPath = std::move(msgPath);
  area.areaName = std::move(areaName);
  area.readLevel = readLevel;
  area.groupLetter = groupLetter;
  area.echoTag = std::move(echoTag);
  area.areaFlags = areaFlags;
  return area;
}

void BoardBuilder::writeUserFile(const std::vector<UserRecord>& users,
                                 std::string_view name) const {
  writeFile(name, userFileBytes(users));
}

void BoardBuilder::writeLastReadFile(std::string_view directory,
                                     const std::vector<uint16_t>& markers,
                                     std::string_view fileName) const {
  // An empty directory puts the file at the board's root, with no leading slash in the relative
  // name.
  const std::string name = directory.empty() ? std::string(fileName)
                                             : std::string(directory) + "/" + std::string(fileName);
  writeFile(name, lastReadBytes(markers));
}

std::string userFileBytes(const std::vector<UserRecord>& users) {
  std::string bytes;
  for (const UserRecord& user : users) {
    std::array<uint8_t, UserRecord::kSize> out{};
    encodeUserRecord(user, out);
    bytes.append(out.begin(), out.end());
  }
  return bytes;
}

std::string lastReadBytes(const std::vector<uint16_t>& markers) {
  std::string bytes;
  for (const uint16_t marker : markers) {
    uint8_t word[2];
    // Marker i is stored as two little-endian bytes at offset 2 * i, so {20, 17} becomes 14 00 11
    // 00.
    encodeLE16(word, marker);
    bytes.append(word, word + 2);
  }
  return bytes;
}

UserRecord makeUser(std::string userName, uint8_t securityLevel, std::string arFlags,
                    uint16_t lastCallDate, uint16_t userFlags) {
  // Fields not set by a parameter keep UserRecord's default values.
  UserRecord user;
  user.userName = std::move(userName);
  user.securityLevel = securityLevel;
  user.arFlags = std::move(arFlags);
  user.lastCallDate = lastCallDate;
  user.userFlags = userFlags;
  return user;
}

}  // namespace korvale
