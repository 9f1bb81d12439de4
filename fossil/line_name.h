#ifndef KORVALE_FOSSIL_LINE_NAME_H_
#define KORVALE_FOSSIL_LINE_NAME_H_

#include <functional>
#include <string>
#include <string_view>

namespace korvale {

// Where the line of a FOSSIL port is, as KORVALE_PORT<n> names it.
struct LineName {
  enum class Kind {
    kDevice,  // a serial device or a pseudo-terminal's slave, by path
    kFd,      // "fd:N": an inherited descriptor, bytes as they are
    kTelnet,  // "telnet:N": an inherited socket that speaks telnet
    kStdio,   // "stdio": standard input and output
  };
  Kind kind = Kind::kDevice;
  std::string path;  // kDevice
  int fd = -1;       // kFd, kTelnet
};

// Reads a port setting. False for a setting that names nothing usable: an empty text, or
// "fd:"/"telnet:" without a plain decimal descriptor number.
bool parseLineName(std::string_view text, LineName* out);

// The setting of each FOSSIL port's line. The driver opens the lines it names, and the door
// places its local screen by them, so both are given the same one.
using PortSettings = std::function<std::string(int port)>;

// The setting of FOSSIL port n: KORVALE_PORT<n> from the environment, or "/dev/ttyS<n>"
// when it is not set.
std::string portSetting(int port);

}  // namespace korvale

#endif  // KORVALE_FOSSIL_LINE_NAME_H_
