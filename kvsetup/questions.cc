#include "kvsetup/questions.h"

#include "kvsetup/line_editor.h"
#include "text/format.h"
#include "text/text.h"

namespace korvale {

namespace {

constexpr size_t kLevelLength = 3;
constexpr size_t kTimeoutLength = 2;
constexpr size_t kPathLength = 60;

void upperCase(std::string* text) {
  for (char& c : *text) c = upperAscii(c);
}

}  // namespace

int16_t levelFromAnswer(std::string_view answer) {
  if (answer.empty()) return 255;
  const int16_t level = parseDecimal(answer);
  return level < 0 || level > 256 ? 256 : level;
}

bool askLevel(LocalConsole& console, std::string_view prompt, int16_t* level) {
  console.write(prompt);
  std::string answer;
  if (!readLine(console, &answer, kLevelLength)) return false;
  *level = levelFromAnswer(answer);
  return true;
}

bool askPath(LocalConsole& console, std::string_view prompt, std::string* field) {
  console.write(prompt);
  if (!readLine(console, field, kPathLength)) return false;
  upperCase(field);
  if (field->empty() || field->back() != '\\') field->push_back('\\');
  return true;
}

bool askFileName(LocalConsole& console, std::string_view prompt, std::string* field) {
  console.write(prompt);
  if (!readLine(console, field, kPathLength)) return false;
  upperCase(field);
  return true;
}

bool askYesNo(LocalConsole& console, std::string_view prompt, bool yesByDefault, bool* yes,
              std::string_view lineEnd) {
  console.write(prompt);
  const int key = console.readKey();
  if (key < 0) return false;
  const char letter = upperAscii(static_cast<char>(key));
  *yes = yesByDefault ? letter != 'N' : letter == 'Y';
  console.write(*yes ? "Yes" : "No");
  console.write(lineEnd);
  return true;
}

uint8_t logLevelFromKey(int key) { return key >= '0' && key <= '5' ? key - '0' : 5; }

bool askLogLevel(LocalConsole& console, std::string_view prompt, uint8_t* level) {
  console.write(prompt);
  const int key = console.readKey();
  if (key < 0) return false;
  *level = logLevelFromKey(key);
  console.write(formatText("%d\n", *level));
  return true;
}

uint8_t timeoutFromAnswer(std::string_view answer) {
  if (answer.empty()) return 5;
  const int16_t minutes = parseDecimal(answer);
  return static_cast<uint8_t>(minutes == 0 ? 1 : minutes);
}

bool askTimeout(LocalConsole& console, std::string_view prompt, uint8_t* minutes) {
  console.write(prompt);
  std::string answer;
  if (!readLine(console, &answer, kTimeoutLength)) return false;
  *minutes = timeoutFromAnswer(answer);
  return true;
}

}  // namespace korvale
