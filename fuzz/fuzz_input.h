#ifndef KORVALE_FUZZ_FUZZ_INPUT_H_
#define KORVALE_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvale {

// The input of a fuzz target taken apart into pieces: each piece is a 16-bit little-endian
// length followed by that many bytes (fewer when the input ends first). Plain bytes rather
// than a structured mutator, so that every input is some board and no input is refused.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return rest_.empty(); }

  // The next piece; empty once the input is used up.
  std::string piece() {
    if (rest_.size() < 2) {
      rest_ = {};
      return {};
    }
    const size_t length = static_cast<uint8_t>(rest_[0]) | static_cast<uint8_t>(rest_[1]) << 8;
    rest_.remove_prefix(2);
    const std::string_view taken = rest_.substr(0, length);
    rest_.remove_prefix(taken.size());
    return std::string(taken);
  }

  // One byte; 0 once the input is used up.
  uint8_t byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return b;
  }

  // Whatever is left.
  std::string rest() {
    std::string taken(rest_);
    rest_ = {};
    return taken;
  }

 private:
  std::string_view rest_;
};

// A piece as FuzzInput::piece takes it, for the seed generator. Longer texts are cut.
inline std::string fuzzPiece(std::string_view bytes) {
  const size_t length = bytes.size() < 0xFFFF ? bytes.size() : 0xFFFF;
  std::string out;
  out.push_back(static_cast<char>(length & 0xFF));
  out.push_back(static_cast<char>(length >> 8));
  out.append(bytes.substr(0, length));
  return out;
}

// Arguments as the command-line targets take them: NUL-separated.
inline std::vector<std::string> splitArguments(std::string_view text) {
  std::vector<std::string> arguments;
  if (text.empty()) return arguments;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\0', start);
    arguments.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return arguments;
}

inline std::string joinArguments(const std::vector<std::string>& arguments) {
  std::string text;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i != 0) text.push_back('\0');
    text += arguments[i];
  }
  return text;
}

}  // namespace korvale

#endif  // KORVALE_FUZZ_FUZZ_INPUT_H_
