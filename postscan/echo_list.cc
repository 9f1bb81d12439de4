#include "postscan/echo_list.h"

#include "dos/text_reader.h"
#include "text/text.h"

namespace korvale {

EchoList EchoList::read(DosFiles& files, std::string_view fileName) {
  EchoList list;
  auto file = files.open(fileName, OpenMode::kStream);
  if (file == nullptr) return list;
  TextReader reader(*file);
  std::string line;
  // Room for the longest tag and its line end: a longer line fills it without a line end,
  // and is longer than any tag.
  while (reader.readLine(kMaxTagLength + 1, &line)) {
    if (line.back() == '\n') line.pop_back();
    if (line.size() <= kMaxTagLength) list.entries_.push_back(line);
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
