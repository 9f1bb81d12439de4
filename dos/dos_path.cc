/*
 * Maps DOS drive letters to host directories and takes DOS paths apart into a root and a list of
 * names. It settles "." and ".." only where a drive letter anchors the path. It also joins and
 * splits host paths, with '/' as the separator.
 */
#include "dos/dos_path.h"

#include <cstdlib>

#include "text/text.h"

namespace korvale {

DriveMap DriveMap::fromEnvironment() {
  DriveMap map;
  char name[] = "KORVALE_DRIVE_X";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // sizeof name counts the terminating NUL, so sizeof name - 2 is the index of the trailing X,
    // which is overwritten with each letter in turn.
    name[sizeof name - 2] = letter;
    if (const char* value = std::getenv(name)) map.set(letter, value);
  }
  return map;
}

void DriveMap::set(char letter, std::string directory) {
  const char upper = upperAscii(letter);
  // Letters outside A to Z are ignored; a lower-case letter shares its upper-case slot.
  if (upper >= 'A' && upper <= 'Z') directories_[upper - 'A'] = std::move(directory);
}

std::string DriveMap::directoryFor(char letter) const {
  const char upper = upperAscii(letter);
  if (upper < 'A' || upper > 'Z' || directories_[upper - 'A'].empty()) return "/";
  return directories_[upper - 'A'];
}

DosPathParts splitDosPath(std::string_view dosPath, const DriveMap& drives) {
  DosPathParts parts;
  const bool onDrive = dosPath.size() >= 2 && dosPath[1] == ':' && isAsciiLetter(dosPath[0]);
  if (onDrive) {
    parts.root = drives.directoryFor(dosPath[0]);
    dosPath.remove_prefix(2);
  } else if (!dosPath.empty() && (dosPath[0] == '\\' || dosPath[0] == '/')) {
    parts.root.assign(1, '/');  // not = "/": GCC 12 warns wrongly there
  }
  size_t start = 0;
  // The loop runs while start <= size so that the text after the last separator is taken too, even
  // when empty: for "c:/qor/" the final empty name is then skipped.
  while (start <= dosPath.size()) {
    size_t end = dosPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = dosPath.size();
    const std::string_view name = dosPath.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    if (onDrive && name == ".") continue;
    if (onDrive && name == "..") {
      // As on DOS, ".." at the drive's root stays there: the drive's directory is never left.
      if (!parts.names.empty()) parts.names.pop_back();
      continue;
    }
    parts.names.emplace_back(name);
  }
  return parts;
}

std::string joinHostPath(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  std::string path = directory;
  // A root "/" or a directory with a trailing slash gets no second slash.
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string hostDirectoryOf(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

}  // namespace korvale
