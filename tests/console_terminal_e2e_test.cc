// POSTSCAN for a caller at the local keyboard of a real terminal (a tmux pane): the banner
// in its colours, and the terminal as it was once the door has ended.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/line_board.h"
#include "tests/program_runner.h"
#include "tests/tmux.h"

namespace korvale {
namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The line of the capture that holds `text`.
std::string lineWith(const std::string& capture, const std::string& text) {
  std::istringstream lines(capture);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(text) != std::string::npos) return line;
  }
  return {};
}

TEST(ConsoleTerminal, LocalCallerSeesTheBannerInColourAndGetsTheTerminalBack) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is missing";
  LineBoard board("0");
  const std::string dir = board.path();
  const std::string script = dir + "/run.sh";
  std::ofstream(script) << "cd '" << dir << "' || exit\n"
                        << "stty -a > before.txt\n"
                        << "'" << programPath("postscan") << "'\n"
                        << "echo $? > code.txt\n"
                        << "stty -a > after.txt\n"
                        << "echo DOOR-ENDED\n"
                        << "sleep 120\n";
  Tmux tmux;
  tmux.run("new-session -d -x 80 -y 25 'sh " + script + "'");
  tmux.waitFor("DOOR-ENDED", 15);
  const std::string capture = tmux.run("capture-pane -e -p");
  ASSERT_NE(capture.find("DOOR-ENDED"), std::string::npos) << capture;
  EXPECT_EQ(fileText(dir + "/code.txt"), "0\n");

  // The opening lines were cleared away with the banner, which shows in its colours.
  EXPECT_EQ(capture.find("Use POSTSCAN ?"), std::string::npos) << capture;
  const std::string title = lineWith(capture, "POSTSCAN -- Mail Waiting utility for KORVALE");
  EXPECT_NE(title.find("\x1b[32m"), std::string::npos) << title;  // green
  const std::string version = lineWith(capture, "Version ");
  const size_t cyan = version.find("\x1b[36m");
  const size_t bright = version.find("\x1b[1m");
  const size_t yellow = version.find("\x1b[33m");
  EXPECT_LT(cyan, version.find("Version ")) << version;
  EXPECT_GT(bright, version.find("Version ")) << version;
  EXPECT_GT(yellow, version.find("Version ")) << version;
  EXPECT_LT(yellow, version.find("3.30")) << version;
  const std::string press = lineWith(capture, "Press Space bar to abort the search");
  EXPECT_NE(press.find("\x1b[31m"), std::string::npos) << press;  // bright red
  // LF keeps its column with output post-processing off; every text brings its own CR.
  EXPECT_EQ(lineWith(capture, "Matrix Address: 2:250/1").find(' '), 6u);

  const std::string before = fileText(dir + "/before.txt");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(fileText(dir + "/after.txt"), before) << "the terminal is as it was";
  // Colours too: what the shell writes afterwards is in the terminal's default colours.
  const std::string after = lineWith(capture, "DOOR-ENDED");
  EXPECT_NE(after.find("\x1b[39m"), std::string::npos) << after;
}

}  // namespace
}  // namespace korvale
