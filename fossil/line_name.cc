/*
 * Turns a port setting into a LineName: "stdio", "fd:N" and "telnet:N" are recognised by their
 * text, and any other non-empty text is a device path. portSetting supplies the text from
 * KORVALE_PORT<n>, falling back to /dev/ttyS<n>.
 */
#include "fossil/line_name.h"

#include <cstdlib>

namespace korvale {

namespace {

constexpr std::string_view kPortVariable = "KORVALE_PORT";

bool parseDescriptor(std::string_view digits, int* fd) {
  // At most six digits keeps n below 1000000, well inside int. Signs and spaces fail the digit
  // check, so "fd:-1" and "telnet: 3" are refused.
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
    if (text.empty()) return false;
    name.path = std::string(text);
  }
  *out = std::move(name);
  return true;
}

std::string portSetting(int port) {
  // For example, port 6 reads KORVALE_PORT6 and falls back to /dev/ttyS6.
  const std::string variable = std::string(kPortVariable) + std::to_string(port);
  if (const char* value = std::getenv(variable.c_str())) return value;
  return "/dev/ttyS" + std::to_string(port);
}

}  // namespace korvale
