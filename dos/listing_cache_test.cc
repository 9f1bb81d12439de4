/*
 * Tests ListingCache on a VirtualDisk whose listed() records each directory the cache actually
 * listed, so a listing served from the cache leaves no entry there.
 */
#include "dos/listing_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/virtual_disk.h"

namespace korvale {
namespace {

TEST(ListingCache, LargeListingsAreNotKeptBesideANewerOne) {
  // With 10 names each, a and b hold 20 names together, under the 4096 kept, so the third request
  // for a is served from the cache; with 3000 each, the 6000 names exceed that limit, a is dropped
  // when b is listed, and a is listed again.
  for (const int files : {10, 3000}) {
    SCOPED_TRACE(files);
    VirtualDisk disk;
    for (int i = 1; i <= files; ++i) {
      disk.addFile("a/" + std::to_string(i) + ".msg", "x");
      disk.addFile("b/" + std::to_string(i) + ".msg", "x");
    }
    ListingCache cache(disk);
    for (const char* directory : {"a", "b", "a"}) {
      ListStatus status;
      const DirectoryListing* listing = cache.listing(directory, &status);
      ASSERT_NE(listing, nullptr);
      EXPECT_EQ(listing->size(), static_cast<size_t>(files));
    }
    // Two small listings both stay; two large ones cannot, so the first is made again.
    const std::vector<std::string> expected = files == 10
                                                  ? std::vector<std::string>{"a", "b"}
                                                  : std::vector<std::string>{"a", "b", "a"};
    EXPECT_EQ(disk.listed(), expected);
  }
}

TEST(ListingCache, AForgottenDirectoryIsListedAgainAsItIsNow) {
  VirtualDisk disk;
  disk.addFile("a/1.msg", "x");
  disk.addFile("b/1.msg", "x");
  ListingCache cache(disk);
  ListStatus status;
  ASSERT_NE(cache.listing("a", &status), nullptr);
  ASSERT_NE(cache.listing("b", &status), nullptr);
  disk.addFile("a/2.msg", "x");
  cache.forget("a");
  EXPECT_EQ(cache.kept("a"), nullptr);
  EXPECT_NE(cache.kept("b"), nullptr);
  const DirectoryListing* listing = cache.listing("a", &status);
  ASSERT_NE(listing, nullptr);
  // The listing made after forget sees 2.msg, which was added after a was first listed.
  EXPECT_EQ(listing->size(), 2u);
  EXPECT_EQ(disk.listed(), (std::vector<std::string>{"a", "b", "a"}));
}

}  // namespace
}  // namespace korvale
