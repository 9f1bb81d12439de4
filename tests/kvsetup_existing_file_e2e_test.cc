// KVSETUP meeting a parameter file that is already there.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/keyed_run.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

// The prompt, with its two spaces after the comma, is printed before the program waits for the
// answer; each test adds the echoed "No" or "Yes" to it to build the output it expects.
const std::string kQuestion =
    "Startup utility for KORVALE version 2.40\n\n"
    "KORVALE.PRM already exists,  would you like to delete and rebuild it? (y/N) ";

// Written into the parameter file beforehand, so that a test can tell by comparing bytes whether
// the file was kept.
const std::string kOldFile = "an old parameter file";

ProgramResult runSetup(const TempDir& dir, const std::string& input) {
  return runWithKeys("kvsetup", dir.path(), input);
}

TEST(KvsetupExistingFile, AnythingButYKeepsTheFile) {
  // Carriage return, line feed and space all count as a refusal here, like "n": the run prints
  // "No" and ends with exit code 0, and the default dialogue keys sent after the answer are never
  // read.
  for (const char* key : {"n", "N", "\r", "\n", " "}) {
    SCOPED_TRACE(key);
    TempDir dir;
    const BoardBuilder board(dir.path());
    board.writeFile("KORVALE.PRM", kOldFile);
    const ProgramResult r = runSetup(dir, key + kSetupDefaultKeys);
    EXPECT_EQ(r.output, kQuestion + "No\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(board.readFile("KORVALE.PRM"), kOldFile);
  }
}

TEST(KvsetupExistingFile, YRebuildsTheFile) {
  for (const char* key : {"y", "Y"}) {
    SCOPED_TRACE(key);
    TempDir dir;
    const BoardBuilder board(dir.path());
    board.writeFile("KORVALE.PRM", kOldFile);
    const ProgramResult r = runSetup(dir, key + kSetupDefaultKeys);
    // rfind with a start of 0 can only match at position 0, so this checks that the output begins
    // with the question, the answer and the creation line.
    EXPECT_EQ(r.output.rfind(kQuestion + "Yes\nCreating KORVALE Parameter file KORVALE.PRM\n\n", 0),
              0u);
    EXPECT_EQ(r.exitCode, 0);
    const std::string file = board.readFile("KORVALE.PRM");
    // A newly built parameter file is 998 bytes here, and it starts with the default board name
    // followed by its NUL.
    ASSERT_EQ(file.size(), 998u);
    EXPECT_EQ(file.substr(0, 9), std::string("My Board\0", 9));
  }
}

TEST(KvsetupExistingFile, YDeletesTheFileAtOnce) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  board.writeFile("KORVALE.PRM", kOldFile);
  const ProgramResult r =
      runSetup(dir, std::string("y").append(kSetupDefaultKeys, 0, 5));  // gone before the end
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(board.exists("KORVALE.PRM"));
}

TEST(KvsetupExistingFile, NameInAnotherCaseIsTheSameFile) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  board.writeFile("korvale.prm", kOldFile);
  // The lower-case file counts as the existing file, so the question is asked.
  const ProgramResult kept = runSetup(dir, "n");
  EXPECT_EQ(kept.output, kQuestion + "No\n");
  EXPECT_EQ(board.readFile("korvale.prm"), kOldFile);

  const ProgramResult rebuilt = runSetup(dir, "y" + kSetupDefaultKeys);
  EXPECT_EQ(rebuilt.exitCode, 0);
  // Rebuilding removes the lower-case file and writes the new one under the upper-case name.
  EXPECT_FALSE(board.exists("korvale.prm"));
  EXPECT_EQ(board.readFile("KORVALE.PRM").size(), 998u);
}

TEST(KvsetupExistingFile, ReadOnlyFileIsNotOfferedAndStaysAsItWas) {
  TempDir dir;
  const BoardBuilder board(dir.path());
  board.writeFile("KORVALE.PRM", kOldFile);
  board.makeReadOnly("KORVALE.PRM");
  // No answer key is sent: a read-only file gets no question, and the dialogue goes straight to
  // creating the file.
  const ProgramResult r = runSetup(dir, kSetupDefaultKeys);
  EXPECT_EQ(r.output.rfind("Startup utility for KORVALE version 2.40\n\n"
                           "Creating KORVALE Parameter file KORVALE.PRM\n\n",
                           0),
            0u);
  const std::string tail =
      "Writing file to disk\n\nCould not open KORVALE.PRM.  All setup is lost!\n\n";
  ASSERT_GE(r.output.size(), tail.size());
  EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(board.readFile("KORVALE.PRM"), kOldFile);
  // Nothing of ours is left beside it.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++entries;
  }
  // Only the old file is left, so the failed write leaves no new or partial file behind.
  EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace korvale
