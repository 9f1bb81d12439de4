/*
 * Tests the parameter record's byte layout, its decode/encode round trip, and the file read and
 * write paths against an in-memory VirtualDisk. sampleRecord supplies values chosen to show
 * byte-order, sign and width errors. The read and write tests check both the results returned and
 * what the disk holds afterwards.
 */
#include "records/param_record.h"

#include <gtest/gtest.h>

#include "tests/virtual_disk.h"
#include "text/little_endian.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

ParamRecord sampleRecord() {
  ParamRecord r;
  r.originLine = "The Board";
  r.sysopName = "Joe Sysop";
  r.zone = 2;
  r.net = 250;
  r.node = 7;
  r.bossNet = 250;
  r.bossNode = 1;
  r.levelKillSent = 10;
  r.levelFileAttach = 11;
  r.levelReadPrivate = 12;
  r.levelPostReadOnly = 13;
  r.levelMessageHandling = 14;
  r.levelReadTextFile = 15;
  r.levelKludgeLines = 16;
  // 256 is 0x0100, so its only set bit lies in the high byte and a swapped byte order would show
  // up at offset 112.
  r.levelSeenBy = 256;
  r.logLevel = 3;
  // 251 is above 127, which would show a signed 8-bit conversion.
  r.inactivityMinutes = 251;
  r.homePath = "C:\\QOR\\";
  r.logFile = "C:\\QOR\\KORVALE.LOG";
  r.nodelistPath = "C:\\NODELIST\\";
  r.textPath = "C:\\QOR\\TEXT\\";
  r.quoteHeader = "** Quoting @F to @T";
  r.newUserFile = "NEWUSER";
  r.welcomeFile = "WELCOME";
  r.logoffFile = "LOGOFF";
  r.levelCrash = 255;
  // -1 must be stored as FF FF, which the offset test checks as 0xFFFF at 918.
  r.levelUnlistedNode = -1;
  r.switchLetters = {'N', 'N', 'N', 'N', 'N', 'N'};
  r.gatewayZone = 1;
  r.gatewayNet = 2;
  r.gatewayNode = 3;
  r.domain = "fidonet";
  // 0x1D is 0x10|0x08|0x04|0x01, which sets every defined flag except kFlagNoHandles.
  r.optionFlags = 0x1D;
  return r;
}

TEST(ParamRecord, EveryFieldLiesAtItsOffset) {
  const std::string b = paramFileBytes(sampleRecord());
  ASSERT_EQ(b.size(), 998u);
  auto at16 = [&](size_t offset) {
    return decodeLE16(reinterpret_cast<const uint8_t*>(b.data()) + offset);
  };
  // c_str() plus an offset reads up to the first NUL, so each check also depends on the field
  // having a terminator inside its own width.
  auto text = [&](size_t offset) { return std::string(b.c_str() + offset); };
  EXPECT_EQ(text(0), "The Board");
  EXPECT_EQ(text(52), "Joe Sysop");
  const uint16_t words[][2] = {{88, 2},   {90, 250}, {92, 7},    {94, 250},  {96, 1},
                               {98, 10},  {100, 11}, {102, 12},  {104, 13},  {106, 14},
                               {108, 15}, {110, 16}, {112, 256}, {916, 255}, {918, 0xFFFF},
                               {968, 0},  {970, 1},  {972, 2},   {974, 3},   {996, 0x1D}};
  for (const auto& w : words) {
    SCOPED_TRACE(w[0]);
    EXPECT_EQ(at16(w[0]), w[1]);
  }
  EXPECT_EQ(static_cast<uint8_t>(b[114]), 3);
  EXPECT_EQ(static_cast<uint8_t>(b[115]), 251);
  EXPECT_EQ(text(116), "C:\\QOR\\");
  EXPECT_EQ(text(196), "C:\\QOR\\KORVALE.LOG");
  EXPECT_EQ(text(276), "C:\\NODELIST\\");
  EXPECT_EQ(text(516), "C:\\QOR\\TEXT\\");
  EXPECT_EQ(text(596), "** Quoting @F to @T");
  EXPECT_EQ(text(676), "NEWUSER");
  EXPECT_EQ(text(756), "WELCOME");
  EXPECT_EQ(text(836), "LOGOFF");
  // substr is used here instead of text() because the six letters have no terminator of their own.
  EXPECT_EQ(b.substr(920, 6), "NNNNNN");
  EXPECT_EQ(text(976), "fidonet");
  EXPECT_EQ(b.substr(356, 160), std::string(160, '\0'));
  EXPECT_EQ(b.substr(926, 42), std::string(42, '\0'));
  // "The Board" is 9 bytes, so its terminator sits at 9 and bytes 10..51 (42 bytes) must be zero
  // up to sysopName at 52.
  EXPECT_EQ(b.substr(10, 42), std::string(42, '\0'));  // after originLine's terminator
}

TEST(ParamRecord, RoundTrip) {
  const std::string bytes = paramFileBytes(sampleRecord());
  const ParamRecord back =
      decodeParamRecord(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  // The test compares re-encoded bytes rather than fields, so any field that decode drops or
  // shifts would change the output.
  EXPECT_EQ(paramFileBytes(back), bytes);
}

TEST(ReadParamFile, ShortFileLeavesTheRestZero) {
  VirtualDisk disk;
  // A 96-byte prefix ends just after bossNet (94..95), so bossNet survives while bossNode at 96
  // and every later field read as zero.
  disk.addFile("KORVALE.PRM", paramFileBytes(sampleRecord()).substr(0, 96));
  DosFiles files(disk, DriveMap());
  ParamRecord r;
  ASSERT_TRUE(readParamFile(files, "KORVALE.PRM", &r));
  EXPECT_EQ(r.zone, 2);
  EXPECT_EQ(r.bossNet, 250);
  EXPECT_EQ(r.bossNode, 0);  // bytes 96-97 lie past the end
  EXPECT_EQ(r.homePath, "");
}

TEST(ReadParamFile, MissingOrReadOnlyFileFails) {
  VirtualDisk disk;
  disk.addFile("RO.PRM", paramFileBytes(sampleRecord()), /*readOnly=*/true);
  DosFiles files(disk, DriveMap());
  ParamRecord r;
  EXPECT_FALSE(readParamFile(files, "KORVALE.PRM", &r));
  // The read opens in update mode, so a read-only file fails like a missing one.
  EXPECT_FALSE(readParamFile(files, "RO.PRM", &r));
  EXPECT_FALSE(readParamFile(files, "", &r));
}

TEST(WriteParamFile, WritesTheWholeRecordOrNothing) {
  VirtualDisk disk;
  disk.addFile("OLD.PRM", "old contents");
  DosFiles files(disk, DriveMap());
  EXPECT_EQ(writeParamFile(files, "NEW.PRM", sampleRecord()), ParamWrite::kWritten);
  EXPECT_EQ(disk.contents("NEW.PRM"), paramFileBytes(sampleRecord()));

  // With writes limited to 500 bytes, the 998-byte record cannot be written whole; the expected
  // result is kWriteFailed with OLD.PRM unchanged.
  disk.failWritesAfter(500);
  EXPECT_EQ(writeParamFile(files, "OLD.PRM", sampleRecord()), ParamWrite::kWriteFailed);
  EXPECT_EQ(disk.contents("OLD.PRM"), "old contents");
  disk.failWritesAfter(static_cast<size_t>(-1));

  disk.addFile("RO.PRM", "read-only", /*readOnly=*/true);
  EXPECT_EQ(writeParamFile(files, "RO.PRM", sampleRecord()), ParamWrite::kCannotCreate);
  EXPECT_EQ(disk.contents("RO.PRM"), "read-only");
  // No directory of that name was added to this disk, so the replacement cannot be created there.
  EXPECT_EQ(writeParamFile(files, "NODIR\\X.PRM", sampleRecord()), ParamWrite::kCannotCreate);
}

TEST(WriteParamFile, AFailedRenameKeepsTheOldFileWholeAndLeavesNothing) {
  // Both temporary-file kinds are tried; in each one the failed rename must leave OLD.PRM's old
  // bytes and no leftover temporary file.
  for (const bool unnamedFiles : {false, true}) {
    SCOPED_TRACE(unnamedFiles ? "unnamed temporary file" : "named temporary file");
    VirtualDisk disk;
    if (unnamedFiles) disk.makeUnnamedFiles();
    disk.addFile("OLD.PRM", "old contents");
    disk.failRenames("OLD.PRM");
    DosFiles files(disk, DriveMap());
    EXPECT_EQ(writeParamFile(files, "OLD.PRM", sampleRecord()), ParamWrite::kCannotCreate);
    EXPECT_EQ(disk.contents("OLD.PRM"), "old contents");
    EXPECT_EQ(disk.filePaths(), std::vector<std::string>{"OLD.PRM"});
  }
}

}  // namespace
}  // namespace korvale
