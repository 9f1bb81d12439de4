/*
 * Tables the DOS rules of open_mode against hand-built HostEntry values and listed entry kinds.
 */
#include "dos/open_mode.h"

#include <gtest/gtest.h>

namespace korvale {
namespace {

// Builds a HostEntry from just the four flags that mayMakeAnew and mayDelete read.
HostEntry entry(bool exists, bool directory, bool regular, bool readOnly) {
  HostEntry e;
  e.exists = exists;
  e.directory = directory;
  e.regular = regular;
  e.readOnly = readOnly;
  return e;
}

// A read-only file is neither truncated, deleted nor replaced; only a regular file is made
// anew, and a directory is never deleted as a file.
TEST(OpenMode, WhatMayBeMadeAnewAndWhatDeleted) {
  const struct {
    const char* what;
    HostEntry entry;
    bool madeAnew;
    bool deleted;
  } cases[] = {
      {"none", entry(false, false, false, false), true, false},
      {"a file", entry(true, false, true, false), true, true},
      {"a read-only file", entry(true, false, true, true), false, false},
      {"a directory", entry(true, true, false, false), false, false},
      {"a FIFO", entry(true, false, false, false), false, true},
      {"a read-only FIFO", entry(true, false, false, true), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A FIFO exists and is not regular, so it is never made anew, yet it is deleted unless
    // read-only, because mayDelete checks only existence, directory and readOnly.
    EXPECT_EQ(mayMakeAnew(c.entry), c.madeAnew);
    EXPECT_EQ(mayDelete(c.entry), c.deleted);
  }
}

TEST(OpenMode, OnlyAStreamOpensWhatAListingSaysIsNoFile) {
  for (const OpenMode mode : {OpenMode::kRead, OpenMode::kUpdate, OpenMode::kCreate}) {
    EXPECT_FALSE(listedKindOpens(EntryKind::kOther, mode));
    EXPECT_TRUE(listedKindOpens(EntryKind::kRegular, mode));
    // kUnknown, the word of a listing that could not tell, opens like a regular file in every
    // mode.
    EXPECT_TRUE(listedKindOpens(EntryKind::kUnknown, mode));
  }
  EXPECT_TRUE(listedKindOpens(EntryKind::kOther, OpenMode::kStream));
}

}  // namespace
}  // namespace korvale
