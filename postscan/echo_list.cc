/*
 * Builds an echo list by reading a text file line by line and keeping only the lines that match
 * one of the board's echo tags, each once. read upper-cases, sorts and de-duplicates the tags so
 * that each line is found by binary search, marks a tag's slot the first time a line matches it,
 * and finally moves the marked tags into admitted_. admits searches that sorted vector with the
 * tag upper-cased.
 */
#include "postscan/echo_list.h"

#include <algorithm>

#include "dos/text_reader.h"
#include "text/text.h"

namespace korvale {

namespace {

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperAscii(c);
  return out;
}

}  // namespace

EchoList EchoList::read(DosFiles& files, std::string_view fileName, std::vector<std::string> tags) {
  EchoList list;
  auto file = files.open(fileName, OpenMode::kStream);
  if (file == nullptr) return list;
  for (std::string& tag : tags) tag = folded(tag);
  std::sort(tags.begin(), tags.end());
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
  std::vector<bool> kept(tags.size(), false);
  TextReader reader(*file);
  std::string line;
  // Room for the longest tag and its line end: a longer line fills it without a line end,
  // and is longer than any tag.
  while (reader.readLine(kMaxTagLength + 1, &line)) {
    if (line.back() == '\n') line.pop_back();
    // Such a line filled the buffer without its line end, so it matches no tag and is dropped.
    if (line.size() > kMaxTagLength) continue;
    const auto at = std::lower_bound(tags.begin(), tags.end(), folded(line));
    // lower_bound finds the first tag not below the folded line; only an equal one matches.
    if (at == tags.end() || !equalsNoCase(*at, line)) continue;
    const size_t slot = static_cast<size_t>(at - tags.begin());
    // A later line matching the same tag adds no second entry, whatever its case.
    if (kept[slot]) continue;
    kept[slot] = true;
    list.entries_.push_back(line);
  }
  for (size_t slot = 0; slot < tags.size(); ++slot) {
    // Taken in slot order, so admitted_ stays sorted for the binary search in admits.
    if (kept[slot]) list.admitted_.push_back(std::move(tags[slot]));
  }
  return list;
}

std::vector<std::string> EchoList::echoTagsOf(AreaFile& areas) {
  std::vector<std::string> tags;
  AreaRecord area;
  for (size_t k = 0; k < areas.areaCount(); ++k) {
    if (areas.readAreaRecord(k, &area) && (area.areaFlags & AreaRecord::kEchoFlag) != 0) {
      tags.push_back(area.echoTag);
    }
  }
  return tags;
}

bool EchoList::admits(std::string_view echoTag) const {
  return std::binary_search(admitted_.begin(), admitted_.end(), folded(echoTag));
}

}  // namespace korvale
