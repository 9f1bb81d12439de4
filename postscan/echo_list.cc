#include "postscan/echo_list.h"

#include "common/text.h"
#include "host/text_reader.h"

namespace korvale {

EchoList EchoList::read(DosFiles& files, std::string_view fileName) {
  EchoList list;
  auto file = files.open(fileName, OpenMode::kRead);
  if (file == nullptr) return list;
  TextReader reader(*file);
  std::string line;
  // The table has room for kMaxEntries; the rest of the file is not looked at.
  while (list.entries_.size() < kMaxEntries && reader.readLine(kLineLimit, &line)) {
    // Cut first: a line end beyond the kept characters is gone with the cut.
    if (line.size() > kMaxTagLength) line.resize(kMaxTagLength);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    list.entries_.push_back(line);
  }
  return list;
}

bool EchoList::admits(std::string_view echoTag) const {
  for (const std::string& entry : entries_) {
    if (equalsNoCase(entry, echoTag)) return true;
  }
  return false;
}

}  // namespace korvale
