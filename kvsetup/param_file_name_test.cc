#include "kvsetup/param_file_name.h"

#include <gtest/gtest.h>

namespace korvale {
namespace {

TEST(ParamFileName, CutsAtTheFirstDotAndAppendsPrm) {
  const struct {
    std::vector<std::string> arguments;
    const char* name;
  } cases[] = {
      {{}, "KORVALE.PRM"},
      {{"SETUP.CFG"}, "SETUP.PRM"},
      {{"SETUP"}, "SETUP.PRM"},
      {{"setup.prm"}, "setup.PRM"},
      {{"C:\\QOR.1\\SETUP.CFG"}, "C:\\QOR.PRM"},  // a dot in a directory part cuts too
      {{"..\\SETUP"}, ".PRM"},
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
