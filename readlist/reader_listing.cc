#include "readlist/reader_listing.h"

#include <memory>

#include "dos/block_reader.h"
#include "records/area_directory.h"
#include "records/area_record.h"
#include "text/format.h"
#include "text/little_endian.h"
#include "text/text.h"

namespace korvale {

namespace {

// The system's own wording, with its "S", for every way the area file can fail.
constexpr char kAreaFileMissing[] = "MSGAREAS.QOR not found!\r\n";

// Looks the tag up in MSGAREA.QOR and puts the first matching area's msgPath in *msgPath.
// Returns 0 on a match, or the exit code after writing the message.
int findArea(DosFiles& files, const std::string& tag, std::string* msgPath, std::string* output) {
  // Opened for update although nothing is written: a read-only area file counts as missing.
  auto file = files.open("MSGAREA.QOR", OpenMode::kUpdate);
  if (file == nullptr) {
    *output += kAreaFileMissing;
    return 1;
  }
  AreaFile areas(std::move(file));
  if (areas.areaCount() == 0) {
    *output += kAreaFileMissing;
    return 1;
  }
  AreaRecord area;
  // Slots without a message directory are compared too; their last-read file is then taken
  // from the current directory.
  for (size_t number = 0; number < areas.areaCount(); ++number) {
    // A record that cannot be read proves nothing about the tag: the file counts as missing.
    if (!areas.readAreaRecord(number, &area)) {
      *output += kAreaFileMissing;
      return 1;
    }
    if (equalsNoCase(area.echoTag, tag)) {
      *msgPath = area.msgPath;
      return 0;
    }
  }
  *output += "Area Tag not entered in MSGAREA.QOR file\n";
  return 2;
}

}  // namespace

std::string readerLine(const UserRecord& user) {
  const DosDate date = decodeDosDate(user.lastCallDate);
  return formatText("%-25s  %3d  %-28s  ", user.userName.c_str(), user.securityLevel,
                    user.arFlags.c_str()) +
         formatText("%02d/%02d/%04d\n", date.month, date.day, date.year);
}

int runReadlist(const std::vector<std::string>& arguments, DosFiles& files, std::string* output) {
  *output += "\n\n\n\n";
  *output += "This program will search a message area and list all users that have\n";
  *output += "read messages in the area\n\n";
  if (arguments.empty()) {
    *output += "Syntax: Use READLIST AREANAME where AREANAME is\n";
    *output += "the area TAG of the message area.\n\n";
    return 0;
  }

  std::string msgPath;
  if (const int code = findArea(files, arguments[0], &msgPath, output); code != 0) return code;

  // USERINFO.QOR: the user records in the order of their numbers.
  const auto userFile = files.open("USERINFO.QOR", OpenMode::kRead);
  if (userFile == nullptr) {
    *output += "User file not found!\n";
    return 1;
  }
  BlockReader users(*userFile);

  // The area's LASTREAD.QOR: word n is the last-read marker of user number n, 0 when the user
  // has read nothing in the area. An empty msgPath is the current directory.
  const auto lastReadFile =
      files.open(areaFilePrefix(files, msgPath) + "LASTREAD.QOR", OpenMode::kRead);
  if (lastReadFile == nullptr) {
    *output += "Not able to open lastread file!\n";
    return 1;
  }
  BlockReader lastRead(*lastReadFile);

  *output += formatText("%-25s  %-3s  %-28s    Last On\n", "User Name", " SL", "AR Flags");
  int listed = 0;
  UserRecord user;
  // Every whole record counts, also in files of 64 KiB and more; a partial one at the end
  // is no user.
  const uint64_t userCount = users.length() / UserRecord::kSize;
  for (uint64_t number = 0; number < userCount; ++number) {
    // The last-read file may be shorter than the user file: a user past its end (or whose
    // word cannot be read) has read nothing.
    const auto marker = lastRead.at(number * 2, 2);
    if (marker.empty() || decodeLE16(marker.data()) == 0) continue;
    // A record that can no longer be read (the file shrank meanwhile) lists nobody.
    if (!decodeUserRecord(users.at(number * UserRecord::kSize, UserRecord::kSize), &user)) {
      continue;
    }
    if ((user.userFlags & UserRecord::kHiddenFlag) != 0) continue;
    *output += readerLine(user);
    ++listed;
  }
  *output += formatText("User search completed, found %d users\n", listed);
  return 0;
}

}  // namespace korvale
