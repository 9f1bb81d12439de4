#include "kvsetup/line_editor.h"

namespace korvale {

namespace {
constexpr int kEnter = 13;
constexpr int kBackspace = 8;
}  // namespace

bool readLine(LocalConsole& console, std::string* line, size_t maxLength) {
  line->clear();
  for (;;) {
    const int key = console.readKey();
    if (key < 0) return false;
    if (key == kEnter) {
      console.write("\n");
      return true;
    }
    if (key == kBackspace) {
      if (!line->empty()) {
        console.write("\b \b");
        line->pop_back();
      }
      continue;
    }
    if (line->size() >= maxLength) continue;
    const char c = static_cast<char>(key);
    // The zero byte lands on the line's terminator, so the line does not grow.
    if (c != '\0') line->push_back(c);
    console.write(std::string_view(&c, 1));
  }
}

}  // namespace korvale
