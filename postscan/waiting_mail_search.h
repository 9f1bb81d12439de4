#ifndef KORVALE_POSTSCAN_WAITING_MAIL_SEARCH_H_
#define KORVALE_POSTSCAN_WAITING_MAIL_SEARCH_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "console/dual_console.h"
#include "dos/dos_files.h"
#include "postscan/door_file.h"
#include "postscan/index_record.h"
#include "postscan/run_options.h"
#include "records/area_record.h"
#include "records/param_record.h"
#include "text/text.h"

namespace korvale {

// What the search reads: the run's records, the open area file, the board's files and the
// dual console to the caller.
struct SearchContext {
  const RunOptions& options;
  const ExclusionTable& exclusions;
  const ParamRecord& params;
  const CallerInfo& caller;
  AreaFile& areas;
  DosFiles& files;
  Console& console;
};

enum class SearchEnd { kCompleted, kAborted };

// Walks every area the caller may read and shows the numbers of the messages addressed to
// the caller, then the summary. A space or Ctrl-C from the caller aborts before the next
// area: the abort is shown and the console closed, and kAborted is returned.
SearchEnd searchWaitingMail(SearchContext& context);

// The match rule: the recipient equals name2 or name1 ignoring case (an empty caller name
// matches nothing), and the message is not yet received unless received ones are wanted.
// Inline and over views of the caller's names, so that the search's loop over every record
// keeps them at hand.
struct MatchRule {
  std::string_view name1, name2;
  bool includeReceived = false;

  bool isForCaller(std::string_view toUserName, uint16_t attributeWord) const {
    if (!includeReceived && (attributeWord & MessageHeader::kReceived) != 0) return false;
    return isName(toUserName, name2) || isName(toUserName, name1);
  }

 private:
  // The lengths first: they tell almost every other recipient apart at once.
  static bool isName(std::string_view toUserName, std::string_view name) {
    return toUserName.size() == name.size() && !name.empty() && equalsNoCase(toUserName, name);
  }
};

}  // namespace korvale

#endif  // KORVALE_POSTSCAN_WAITING_MAIL_SEARCH_H_
