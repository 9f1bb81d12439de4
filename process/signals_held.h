#ifndef KORVALE_PROCESS_SIGNALS_HELD_H_
#define KORVALE_PROCESS_SIGNALS_HELD_H_

#include <signal.h>

namespace korvale {

// Every signal held off for the object's life, for a step that a handler must never see half
// done (a temporary name made but not yet remembered, a table being changed); a signal that
// comes meanwhile is delivered when the object goes.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace korvale

#endif  // KORVALE_PROCESS_SIGNALS_HELD_H_
