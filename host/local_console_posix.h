#ifndef KORVALE_HOST_LOCAL_CONSOLE_POSIX_H_
#define KORVALE_HOST_LOCAL_CONSOLE_POSIX_H_

#include <string>

#include "host/local_console.h"

namespace korvale {

// The local console on standard input and output.
class PosixLocalConsole : public LocalConsole {
 public:
  PosixLocalConsole(int screenFd, int keyboardFd);
  ~PosixLocalConsole() override;
  PosixLocalConsole(const PosixLocalConsole&) = delete;
  PosixLocalConsole& operator=(const PosixLocalConsole&) = delete;

  void write(std::string_view text) override;
  void clear() override;
  void setAttribute(uint8_t attribute) override;
  bool keyWaiting() override;
  int readKey() override;
  void pause(unsigned seconds) override;

  // Writes out what is buffered for the screen.
  void flush();

 private:
  int screenFd_;
  int keyboardFd_;
  std::string pending_;
};

}  // namespace korvale

#endif  // KORVALE_HOST_LOCAL_CONSOLE_POSIX_H_
