#ifndef KORVALE_DOS_DOS_PATH_H_
#define KORVALE_DOS_DOS_PATH_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korvale {

// The host directories that stand for the DOS drive letters.
class DriveMap {
 public:
  // Takes each drive from KORVALE_DRIVE_A to KORVALE_DRIVE_Z.
  static DriveMap fromEnvironment();
  void set(char letter, std::string directory);
  // The host directory of a drive letter (either case); "/" when none was set.
  std::string directoryFor(char letter) const;

 private:
  std::array<std::string, 26> directories_;
};

// A DOS path taken apart: the host directory it starts from and the names below it.
struct DosPathParts {
  // "" for a path relative to the current directory, "/" for an absolute one, or the host
  // directory of its drive letter.
  std::string root;
  std::vector<std::string> names;
};

// Splits a DOS path at its separators ("\" and "/") after an optional drive letter. Empty
// names (doubled separators) are dropped. After a drive letter, "." names are dropped and
// ".." takes away the name before it, and at the drive's root stays there, as on DOS; other
// paths keep them for the host.
DosPathParts splitDosPath(std::string_view dosPath, const DriveMap& drives);

// Joins a host directory ("" is the current directory) and a name.
std::string joinHostPath(const std::string& directory, std::string_view name);
// The directory of a host path: "" for a name alone, "/" for a name at the root.
std::string hostDirectoryOf(const std::string& hostPath);

}  // namespace korvale

#endif  // KORVALE_DOS_DOS_PATH_H_
