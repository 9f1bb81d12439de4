/*
 * Turns a file's bytes into lines through a buffer of kBlock bytes. peek refills the buffer once
 * it is used up, next folds CR LF into LF, and readLine gathers characters up to the limit.
 */
#include "dos/text_reader.h"

namespace korvale {

namespace {
constexpr size_t kBlock = 4096;
}

int TextReader::peek() {
  if (position_ == buffer_.size()) {
    if (ended_) return -1;
    buffer_.resize(kBlock);
    const int64_t n = file_.read(buffer_.data(), kBlock);
    if (n < 0) failed_ = true;
    // A failed read counts as an empty block, so it also sets ended_ and reading stops.
    buffer_.resize(n > 0 ? static_cast<size_t>(n) : 0);
    position_ = 0;
    if (buffer_.empty()) {
      ended_ = true;
      return -1;
    }
  }
  return buffer_[position_];
}

int TextReader::next() {
  const int c = peek();
  if (c < 0) return c;
  ++position_;
  // This peek may refill the buffer, so a CR at the end of one block still pairs with an LF at the
  // start of the next.
  if (c == '\r' && peek() == '\n') {
    ++position_;
    return '\n';
  }
  return c;
}

bool TextReader::readLine(size_t limit, std::string* line) {
  line->clear();
  while (line->size() < limit) {
    const int c = next();
    if (c < 0) break;
    line->push_back(static_cast<char>(c));
    if (c == '\n') return true;
  }
  if (line->size() == limit) {
    for (int c = next(); c >= 0 && c != '\n'; c = next()) {
    }
  }
  return !line->empty();
}

}  // namespace korvale
