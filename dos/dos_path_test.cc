/*
 * Checks splitDosPath case by case with drive C mapped to /srv/board. The cases cover separators
 * of both kinds, doubled and trailing separators, relative and absolute paths, an unset drive
 * falling back to "/", and "." and ".." handled only after a drive letter.
 */
#include "dos/dos_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvale {
namespace {

TEST(SplitDosPath, SeparatorsAndDriveLetters) {
  DriveMap drives;
  drives.set('c', "/srv/board");
  struct Case {
    const char* dos;
    const char* root;
    std::vector<std::string> names;
  } cases[] = {
      {"C:\\QOR\\KORVALE.SYS", "/srv/board", {"QOR", "KORVALE.SYS"}},
      {"c:/qor/", "/srv/board", {"qor"}},
      {"D:\\MSGS\\", "/", {"MSGS"}},
      {"MSGS\\\\1.MSG", "", {"MSGS", "1.MSG"}},
      {"\\ABS\\X", "/", {"ABS", "X"}},
      {".\\KORVALE.SYS", "", {".", "KORVALE.SYS"}},
      {"C:", "/srv/board", {}},
      {"", "", {}},
      // ".." at a drive's root stays there, as on DOS; "." goes.
      {"C:\\..\\OUTSIDE\\", "/srv/board", {"OUTSIDE"}},
      {"C:\\QOR\\..\\..\\..\\X", "/srv/board", {"X"}},
      {"C:\\QOR\\.\\..\\MSGS\\.\\1.MSG", "/srv/board", {"MSGS", "1.MSG"}},
      {"D:..", "/", {}},
      // Without a drive letter the host follows them.
      {"..\\X", "", {"..", "X"}},
      {"\\..\\X", "/", {"..", "X"}},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE names the failing DOS path in any failure message.
    SCOPED_TRACE(c.dos);
    const DosPathParts parts = splitDosPath(c.dos, drives);
    EXPECT_EQ(parts.root, c.root);
    EXPECT_EQ(parts.names, c.names);
  }
}

}  // namespace
}  // namespace korvale
