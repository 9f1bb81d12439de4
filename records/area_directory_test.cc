#include "records/area_directory.h"

#include <gtest/gtest.h>

#include "tests/virtual_disk.h"

namespace korvale {
namespace {

TEST(AreaFilePrefix, AMsgPathThatNamesADirectoryIsThatDirectory) {
  VirtualDisk disk;
  disk.addDirectory("MAIL/FIDO");
  disk.addDirectory("/drive/NET");
  disk.addFile("MAIL/NOTES", "a file, not a directory");
  DriveMap drives;
  drives.set('C', "/drive");
  DosFiles files(disk, drives);
  const struct {
    const char* msgPath;
    const char* prefix;
  } cases[] = {
      {"MAIL\\FIDO", "MAIL\\FIDO\\"},       // a directory without its backslash
      {"mail\\fido", "mail\\fido\\"},       // found whatever the case
      {"C:\\NET", "C:\\NET\\"},             // on a drive
      {"MAIL\\FIDO\\", "MAIL\\FIDO\\"},     // already ends in one
      {"MAIL/FIDO/", "MAIL/FIDO/"},         // or in a slash
      {"MAIL\\NOTES", "MAIL\\NOTES"},       // a file: the names land beside it, as on DOS
      {"MAIL\\NONE", "MAIL\\NONE"},         // nothing there
      {"C:", "C:"},                         // a bare drive
      {"", ""},                             // the current directory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.msgPath);
    EXPECT_EQ(areaFilePrefix(files, c.msgPath), c.prefix);
  }
}

}  // namespace
}  // namespace korvale
