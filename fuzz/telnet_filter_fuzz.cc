// What a telnet caller sends, taken through the telnet filter in pieces of any size: the
// data left must not depend on where the pieces were cut, never grows, and data without
// IAC or CR passes unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fossil/telnet_filter.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"

using namespace korvale;

namespace {

std::string filtered(const std::string& wire, const std::string& cuts) {
  TelnetFilter filter;
  std::string out;
  size_t at = 0;
  size_t cut = 0;
  while (at < wire.size()) {
    size_t length = cut < cuts.size() ? static_cast<uint8_t>(cuts[cut++]) % 16 + 1 : wire.size();
    length = std::min(length, wire.size() - at);
    std::vector<uint8_t> piece(wire.begin() + static_cast<long>(at),
                               wire.begin() + static_cast<long>(at + length));
    const size_t kept = filter.filter(piece.data(), piece.size());
    FUZZ_REQUIRE(kept <= piece.size());
    out.append(piece.begin(), piece.begin() + static_cast<long>(kept));
    at += length;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const std::string cuts = input.piece();
  const std::string wire = input.rest();
  const std::string whole = filtered(wire, "");
  FUZZ_REQUIRE(filtered(wire, cuts) == whole);
  FUZZ_REQUIRE(whole.size() <= wire.size());
  if (wire.find('\xFF') == std::string::npos && wire.find('\r') == std::string::npos) {
    FUZZ_REQUIRE(whole == wire);
  }
  // What the door sends, escaped and read back by a filter, arrives as it was sent (a CR
  // followed by NUL aside, which telnet defines as a bare CR).
  std::string escaped;
  for (const char c : wire) appendTelnetEscaped(static_cast<uint8_t>(c), &escaped);
  if (wire.find("\r\0", 0, 2) == std::string::npos) FUZZ_REQUIRE(filtered(escaped, cuts) == wire);
  return 0;
}
