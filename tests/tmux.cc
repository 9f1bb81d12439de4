/*
 * Runs tmux commands against a private tmux server for tests. Each object picks its own socket
 * name from the process id and a per-process counter. Every command goes through a shell pipe, and
 * the server is killed when the object is destroyed.
 */
#include "tests/tmux.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace korvale {

namespace {

// Collects the command's whole standard output, in chunks of up to 4096 bytes. If popen fails, the
// result is empty.
std::string commandOutput(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

}  // namespace

// A server of its own for each object: one still going down must not take the next's session.
Tmux::Tmux() {
  static int made = 0;
  socket_ = "korvale-test-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
}

Tmux::~Tmux() { run("kill-server"); }

bool Tmux::available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string Tmux::run(const std::string& arguments) const {
  // -f /dev/null keeps any user configuration file from loading. Standard error is dropped, so a
  // failed command shows only as missing output.
  return commandOutput("tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null");
}

std::string Tmux::waitFor(const std::string& text, int timeoutSeconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    // Captures at least once even with a zero timeout, and polls every 50 ms.
    const std::string capture = run("capture-pane -p");
    if (capture.find(text) != std::string::npos ||
        std::chrono::steady_clock::now() >= deadline) {
      return capture;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace korvale
