#include "postscan/message_directory.h"

#include <algorithm>
#include <string>

#include "text/text.h"

namespace korvale {

namespace {

// The number a name begins with, read like atoi; kMaxMessageNumber + 1 for any larger one.
uint32_t leadingNumber(std::string_view name, bool* negative) {
  size_t i = 0;
  while (i < name.size() && (name[i] == ' ' || (name[i] >= '\t' && name[i] <= '\r'))) ++i;
  *negative = false;
  if (i < name.size() && (name[i] == '-' || name[i] == '+')) *negative = name[i++] == '-';
  uint32_t value = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint32_t>(name[i] - '0');
    if (value > kMaxMessageNumber) return kMaxMessageNumber + 1;
  }
  return value;
}

}  // namespace

uint32_t messageNumberOf(std::string_view name) {
  bool negative;
  const uint32_t value = leadingNumber(name, &negative);
  return negative || value > kMaxMessageNumber ? 0 : value;
}

bool beginsWithNumberAboveLimit(std::string_view name) {
  bool negative;
  return leadingNumber(name, &negative) > kMaxMessageNumber && !negative;
}

namespace {

// True for "N.MSG" in any letter case, N in decimal without leading zeros or anything else:
// the name "%s%d.MSG" forms for the number the name begins with.
bool isPlainMessageName(std::string_view name) {
  constexpr std::string_view kExtension = ".MSG";
  if (name.size() <= kExtension.size() || name[0] < '1' || name[0] > '9') return false;
  const size_t digits = name.size() - kExtension.size();
  for (size_t i = 1; i < digits; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return equalsNoCase(name.substr(digits), kExtension);
}

}  // namespace

MessageDirectory scanMessageDirectory(DosFiles& files, std::string_view msgPath) {
  MessageDirectory result;
  std::string pattern(msgPath);
  if (pattern.size() > 2 && pattern.back() != '\\') pattern += '\\';
  pattern += "*.msg";
  struct Found {
    uint32_t number;
    bool exact;  // "N.MSG" as DOS forms it
    size_t at;   // its place in names
    EntryKind kind;
  };
  std::vector<std::string> names;
  std::vector<Found> found;
  const ListStatus status = files.forEachFile(
      pattern,
      [&](const std::string& name, EntryKind kind) {
        ++result.entryCount;
        const uint32_t number = messageNumberOf(name);
        if (number == 0) {
          if (beginsWithNumberAboveLimit(name)) result.numbersAboveLimit = true;
          return;
        }
        result.highestNumber = std::max(result.highestNumber, number);
        if (!isPlainMessageName(name)) return;
        found.push_back({number, name.ends_with(".MSG"), found.size(), kind});
        names.push_back(name);
      },
      &result.hostDirectory);
  if (status != ListStatus::kListed) {
    MessageDirectory none;
    none.unreadable = status == ListStatus::kFailed;
    return none;
  }
  // Per number, the exact name first, then the case variants in byte order, whatever order
  // the directory gave them in.
  std::sort(found.begin(), found.end(), [&names](const Found& a, const Found& b) {
    if (a.number != b.number) return a.number < b.number;
    if (a.exact != b.exact) return a.exact;
    return names[a.at] < names[b.at];
  });
  result.messageNumbers.reserve(found.size());
  result.entries.reserve(found.size());
  for (const Found& f : found) {
    if (!result.messageNumbers.empty() && result.messageNumbers.back() == f.number) continue;
    result.messageNumbers.push_back(f.number);
    result.entries.push_back({std::move(names[f.at]), f.kind});
  }
  return result;
}

bool messageNamesInListing(std::string_view msgPath) {
  if (msgPath.empty()) return false;
  if (msgPath.back() == '\\' || msgPath.back() == '/') return true;
  return msgPath.size() == 2 && msgPath[1] == ':' && isAsciiLetter(msgPath[0]);
}

}  // namespace korvale
