#include "kvsetup/param_file_name.h"

#include <gtest/gtest.h>

namespace korvale {
namespace {

TEST(ParamFileName, CutsAtTheFirstDotOfTheLastPartAndAppendsPrm) {
  const struct {
    std::vector<std::string> arguments;
    const char* name;
  } cases[] = {
      {{}, "KORVALE.PRM"},
      {{"SETUP.CFG"}, "SETUP.PRM"},
      {{"SETUP"}, "SETUP.PRM"},
      {{"setup.prm"}, "setup.PRM"},
      {{"C:\\QOR.1\\SETUP.CFG"}, "C:\\QOR.1\\SETUP.PRM"},
      {{"..\\SETUP"}, "..\\SETUP.PRM"},
      {{"./KORVALE"}, "./KORVALE.PRM"},
      {{"board.v2/KORVALE"}, "board.v2/KORVALE.PRM"},
      {{"cfg.v2/ALT.CFG"}, "cfg.v2/ALT.PRM"},
      {{"my.dir\\cfg"}, "my.dir\\cfg.PRM"},
      {{"a.b/c.d\\e.f.g"}, "a.b/c.d\\e.PRM"},  // the last of either separator
      {{"A.B.C"}, "A.PRM"},
      {{"ONE", "TWO.X"}, "ONE.PRM"},  // further arguments are ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paramFileName(c.arguments), c.name);
  }
}

}  // namespace
}  // namespace korvale
