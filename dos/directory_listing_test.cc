#include "dos/directory_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvale {
namespace {

// Names sharing their first eight bytes, and case variants, in no order, as a directory
// gives them.
const std::vector<std::string> kNames = {
    "LONGNAME2.MSG", "longname1.msg", "LONGNAME10.MSG", "3.msg",          "LONGNAME.MSG",
    "LONGNAM.MSG",   "3.Msg",         "LONGNAME1.MSG",  "LONGNAME1.MSGX", "3.MSg",
};

// An exact match wins, then the first case-insensitive match in byte order, whatever order the
// directory gave, whether the listing is searched by a pass over the names (its first few
// lookups) or through its folded order (later ones).
TEST(DirectoryListing, TheExactNameWinsThenTheFirstOfItsCaseVariantsInByteOrder) {
  const struct {
    const char* name;
    const char* found;  // null: none
  } cases[] = {
      {"LongName1.Msg", "LONGNAME1.MSG"},
      {"longname1.msg", "longname1.msg"},
      {"LONGNAME10.msg", "LONGNAME10.MSG"},
      {"longname.msg", "LONGNAME.MSG"},
      {"3.MSG", "3.MSg"},
      {"3.Msg", "3.Msg"},
      {"3.mSG", "3.MSg"},
      {"LONGNAME3.MSG", nullptr},
      {"LONGNAM", nullptr},
      {"LONGNAME1.MSGXY", nullptr},
      {"3.MS", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DirectoryListing listing("d", kNames, std::vector<EntryKind>(kNames.size()));
    for (int lookup = 0; lookup < 6; ++lookup) {
      SCOPED_TRACE(lookup);
      const size_t at = listing.find(c.name);
      if (c.found == nullptr) {
        EXPECT_EQ(at, listing.size());
      } else {
        ASSERT_LT(at, listing.size());
        EXPECT_EQ(listing.name(at), c.found);
      }
    }
  }
}

TEST(DirectoryListing, AnEmptyDirectoryFindsNothing) {
  DirectoryListing listing("d", {}, {});
  for (int lookup = 0; lookup < 6; ++lookup) EXPECT_EQ(listing.find("1.MSG"), 0u);
}

}  // namespace
}  // namespace korvale
