#include "kvsetup/param_file_name.h"

#include "common/text.h"

namespace korvale {

std::string paramFileName(const std::vector<std::string>& arguments) {
  std::string name = arguments.empty() ? "KORVALE" : arguments.front();
  const int dot = findChar(name, '.');
  if (dot >= 0) name.resize(static_cast<size_t>(dot));
  return name + ".PRM";
}

}  // namespace korvale
