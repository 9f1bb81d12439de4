/*
 * Parses the name of the line a caller is on, "stdio", "fd:N", "telnet:N" or a device path, and
 * reads serial port settings from KORVALE_PORT<n> environment variables.
 */
#include "host/line_name.h"

#include <cstdlib>

namespace korvale {

namespace {

constexpr std::string_view kPortVariable = "KORVALE_PORT";

bool parseDescriptor(std::string_view digits, int* fd) {
  // Six digits at most keeps n at or below 999999, so the int cannot overflow.
  if (digits.empty() || digits.size() > 6) return false;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *fd = n;
  return true;
}

}  // namespace

bool parseLineName(std::string_view text, LineName* out) {
  LineName name;
  if (text == "stdio") {
    name.kind = LineName::Kind::kStdio;
  } else if (text.starts_with("fd:")) {
    name.kind = LineName::Kind::kFd;
    if (!parseDescriptor(text.substr(3), &name.fd)) return false;
  } else if (text.starts_with("telnet:")) {
    name.kind = LineName::Kind::kTelnet;
    if (!parseDescriptor(text.substr(7), &name.fd)) return false;
  } else {
    // Any other non-empty text is taken as a device path.
    if (text.empty()) return false;
    name.path = std::string(text);
  }
  *out = std::move(name);
  return true;
}

// Port 2 reads KORVALE_PORT2 and falls back to "/dev/ttyS2" when that variable is unset.
std::string portSetting(int port) {
  const std::string variable = std::string(kPortVariable) + std::to_string(port);
  if (const char* value = std::getenv(variable.c_str())) return value;
  return "/dev/ttyS" + std::to_string(port);
}

bool anyPortIsStdio(const char* const* environment) {
  for (; environment != nullptr && *environment != nullptr; ++environment) {
    const std::string_view entry = *environment;
    if (!entry.starts_with(kPortVariable)) continue;
    const size_t equals = entry.find('=');
    // "KORVALE_PORT=stdio" has no number and is skipped, while "KORVALE_PORT1=stdio" yields "1"
    // and matches.
    if (equals == std::string_view::npos || equals == kPortVariable.size()) continue;
    const std::string_view number =
        entry.substr(kPortVariable.size(), equals - kPortVariable.size());
    if (number.find_first_not_of("0123456789") != std::string_view::npos) continue;
    if (entry.substr(equals + 1) == "stdio") return true;
  }
  return false;
}

}  // namespace korvale
