#include "records/area_directory.h"

#include "text/text.h"

namespace korvale {

std::string areaFilePrefix(DosFiles& files, std::string_view msgPath) {
  std::string prefix(msgPath);
  if (msgPath.empty() || msgPath.back() == '\\' || msgPath.back() == '/') return prefix;
  if (msgPath.size() == 2 && msgPath[1] == ':' && isAsciiLetter(msgPath[0])) return prefix;
  // Only such paths cost a look at the disk.
  if (files.isDirectory(msgPath)) prefix += '\\';
  return prefix;
}

}  // namespace korvale
