/*
 * Checks parseLineName against a table of settings, both accepted and refused, and checks that
 * portSetting takes its value from the environment.
 */
#include "fossil/line_name.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvale {
namespace {

TEST(LineNameTest, ReadsEachKindOfSetting) {
  struct Case {
    const char* text;
    bool ok;
    LineName::Kind kind;
    std::string path;
    int fd;
  };
  // fd stays at its default of -1 for kinds that carry no descriptor, and path stays empty for
  // every kind but kDevice.
  const Case cases[] = {
      {"/dev/ttyS0", true, LineName::Kind::kDevice, "/dev/ttyS0", -1},
      {"/dev/pts/7", true, LineName::Kind::kDevice, "/dev/pts/7", -1},
      {"ttyUSB0", true, LineName::Kind::kDevice, "ttyUSB0", -1},
      {"fd:0", true, LineName::Kind::kFd, "", 0},
      {"fd:17", true, LineName::Kind::kFd, "", 17},
      {"telnet:3", true, LineName::Kind::kTelnet, "", 3},
      {"stdio", true, LineName::Kind::kStdio, "", -1},
      {"", false, LineName::Kind::kDevice, "", -1},
      {"fd:", false, LineName::Kind::kFd, "", -1},
      {"fd:-1", false, LineName::Kind::kFd, "", -1},
      {"fd:3x", false, LineName::Kind::kFd, "", -1},
      {"telnet: 3", false, LineName::Kind::kTelnet, "", -1},
      {"telnet:99999999", false, LineName::Kind::kTelnet, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LineName name;
    ASSERT_EQ(parseLineName(c.text, &name), c.ok);
    // Fields are compared only for accepted settings; for a refused case only the false result is
    // checked.
    if (!c.ok) continue;
    EXPECT_EQ(name.kind, c.kind);
    EXPECT_EQ(name.path, c.path);
    EXPECT_EQ(name.fd, c.fd);
  }
}

TEST(LineNameTest, PortSettingComesFromTheEnvironment) {
  ::unsetenv("KORVALE_PORT6");
  // KORVALE_PORT6 was cleared just before, so a value already in the environment cannot hide the
  // fallback; it is cleared again at the end.
  EXPECT_EQ(portSetting(6), "/dev/ttyS6");
  ::setenv("KORVALE_PORT6", "telnet:4", 1);
  EXPECT_EQ(portSetting(6), "telnet:4");
  ::unsetenv("KORVALE_PORT6");
}

}  // namespace
}  // namespace korvale
