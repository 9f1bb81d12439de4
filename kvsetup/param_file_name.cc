#include "kvsetup/param_file_name.h"

#include "text/text.h"

namespace korvale {

std::string paramFileName(const std::vector<std::string>& arguments) {
  std::string name = arguments.empty() ? "KORVALE" : arguments.front();
  const size_t separator = name.find_last_of("\\/");
  const size_t lastPart = separator == std::string::npos ? 0 : separator + 1;
  const int dot = findChar(std::string_view(name).substr(lastPart), '.');
  if (dot >= 0) name.resize(lastPart + static_cast<size_t>(dot));
  return name + ".PRM";
}

}  // namespace korvale
