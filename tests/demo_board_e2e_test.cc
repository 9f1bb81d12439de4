// The README's demo board, made by the build's own maker in a temporary directory: every
// echo area it has can be listed with readlist by its tag.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "records/area_record.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"
#include "tools/board_builder.h"

namespace korvale {
namespace {

TEST(DemoBoard, ReadlistListsEveryEchoArea) {
  TempDir dir;
  ASSERT_EQ(runProgram({KORVALE_DEMO_BOARD_MAKER, {dir.path()}, "", {}, "", 30}).exitCode, 0);
  const std::string areas = BoardBuilder(dir.path()).readFile("MSGAREA.QOR");
  const auto* bytes = reinterpret_cast<const uint8_t*>(areas.data());
  int echoAreas = 0;
  for (size_t at = 0; at + AreaRecord::kSize <= areas.size(); at += AreaRecord::kSize) {
    AreaRecord area;
    ASSERT_TRUE(decodeAreaRecord(std::span(bytes + at, AreaRecord::kSize), &area));
    if ((area.areaFlags & AreaRecord::kEchoFlag) == 0) continue;
    SCOPED_TRACE(area.echoTag);
    ++echoAreas;
    const ProgramResult r = runProgram({"readlist", {area.echoTag}, dir.path(), {}, "", 30});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("User search completed, found "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("User search completed, found 0 users"), std::string::npos)
        << "the demo has readers in every echo area";
  }
  EXPECT_GE(echoAreas, 2);
}

}  // namespace
}  // namespace korvale
