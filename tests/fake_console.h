#ifndef KORVALE_TESTS_FAKE_CONSOLE_H_
#define KORVALE_TESTS_FAKE_CONSOLE_H_

#include <deque>
#include <string>
#include <vector>

#include "terminal/local_console.h"

namespace korvale {

// A local console that keeps what was shown and plays scripted keys.
class FakeConsole : public LocalConsole {
 public:
  std::string output;               // every text written, in order
  std::vector<uint8_t> attributes;  // every attribute set, in order
  int clears = 0;
  std::deque<int> keys;  // keys still to come (kLeaveKey stays); then the input has ended
  std::vector<unsigned> pauses;
  int refreshes = 0;
  bool screenTaken = false;
  bool keyboardTaken = false;
  std::vector<CallerLine> placements;  // every placeScreen, in order

  void takeScreen() override { screenTaken = true; }
  void takeKeyboard(bool) override { keyboardTaken = true; }

  void write(std::string_view text) override { output.append(text); }
  void clear() override { ++clears; }
  void setAttribute(uint8_t attribute) override { attributes.push_back(attribute); }
  bool keyWaiting() override { return !keys.empty(); }
  int readKey() override {
    if (keys.empty()) return -1;
    const int key = keys.front();
    if (key != kLeaveKey) keys.pop_front();
    return key;
  }
  void pause(unsigned seconds) override { pauses.push_back(seconds); }
  void placeScreen(CallerLine caller) override { placements.push_back(caller); }
  void refresh() override { ++refreshes; }
};

}  // namespace korvale

#endif  // KORVALE_TESTS_FAKE_CONSOLE_H_
