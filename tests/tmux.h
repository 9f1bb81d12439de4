#ifndef KORVALE_TESTS_TMUX_H_
#define KORVALE_TESTS_TMUX_H_

#include <string>

namespace korvale {

// A tmux server of the test's own, as a sysop's real terminal; ended with the object.
class Tmux {
 public:
  Tmux();
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // True when the tmux program is there to run.
  static bool available();

  // Runs a tmux command on this server; what it printed.
  std::string run(const std::string& arguments) const;
  // The pane's text, polled until it holds `text` or timeoutSeconds pass; the last capture.
  std::string waitFor(const std::string& text, int timeoutSeconds = 20) const;

 private:
  std::string socket_;
};

}  // namespace korvale

#endif  // KORVALE_TESTS_TMUX_H_
