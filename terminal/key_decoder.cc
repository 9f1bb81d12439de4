#include "terminal/key_decoder.h"

namespace korvale {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kDel = 0x7F;
// Longer than any key's sequence; beyond it the bytes are no key.
constexpr size_t kLongestSequence = 32;

bool isParameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// The key of a final letter shared by both sequence kinds; 0 when it is none of them.
int letterScanCode(char letter) {
  switch (letter) {
    case 'A':
      return kScanUp;
    case 'B':
      return kScanDown;
    case 'C':
      return kScanRight;
    case 'D':
      return kScanLeft;
    case 'H':
      return kScanHome;
    case 'F':
      return kScanEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kScanF1 + (letter - 'P');
    default:
      return 0;
  }
}

// The key of `ESC [ n ~`; 0 when n names none the PC has.
int tildeScanCode(int n) {
  switch (n) {
    case 1:
    case 7:
      return kScanHome;
    case 2:
      return kScanInsert;
    case 3:
      return kScanDelete;
    case 4:
    case 8:
      return kScanEnd;
    case 5:
      return kScanPageUp;
    case 6:
      return kScanPageDown;
    default:
      break;
  }
  if (n >= 11 && n <= 15) return kScanF1 + (n - 11);
  if (n >= 17 && n <= 21) return kScanF1 + 5 + (n - 17);
  return 0;
}

}  // namespace

void KeyDecoder::push(uint8_t byte) {
  if (sequence_.empty()) {
    plainByte(byte);
    return;
  }
  const bool csi = sequence_.size() >= 2 && sequence_[1] == '[';
  bool takes = false;
  if (sequence_.size() == 1) {
    takes = byte == '[' || byte == 'O';
  } else if (sequence_ == "\x1b[[") {
    takes = byte >= 'A' && byte <= 'E';  // the Linux console's F1 to F5
  } else if (csi && sequence_.size() == 2 && byte == '[') {
    takes = true;
  } else {
    const bool intermediates =
        isIntermediate(static_cast<uint8_t>(sequence_.back())) && sequence_.size() > 2;
    takes = isFinal(byte) || isIntermediate(byte) || (isParameter(byte) && !intermediates);
  }
  if (!takes || sequence_.size() >= kLongestSequence) {
    abandonSequence();
    push(byte);
    return;
  }
  sequence_.push_back(static_cast<char>(byte));
  if (sequence_.size() >= 3 && isFinal(byte) && sequence_ != "\x1b[[") completeSequence();
}

void KeyDecoder::finish() {
  if (!sequence_.empty()) abandonSequence();
}

int KeyDecoder::takeKey() {
  if (keys_.empty()) return -1;
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::plainByte(uint8_t byte) {
  const bool afterCr = afterCr_;
  afterCr_ = byte == kCr;
  switch (byte) {
    case kEsc:
      sequence_.assign(1, static_cast<char>(kEsc));
      return;
    case kCr:
      keys_.push_back(13);
      return;
    case kLf:
      if (!afterCr) keys_.push_back(13);
      return;
    case kDel:
      keys_.push_back(8);
      return;
    case 0:
      extended(3);
      return;
    default:
      keys_.push_back(byte);
      return;
  }
}

void KeyDecoder::completeSequence() {
  const std::string s = sequence_;
  sequence_.clear();
  const char final = s.back();
  if (s[1] == 'O') {
    // Application cursor keys, F1 to F4, and the keypad in application mode.
    if (const int scan = letterScanCode(final); scan != 0) {
      extended(scan);
    } else if (final == 'M') {
      keys_.push_back(13);
    } else if (final >= 'j' && final <= 'y') {
      keys_.push_back(final - 0x40);  // * + , - . / 0-9
    }
    return;
  }
  if (s.size() == 4 && s[2] == '[') {
    extended(kScanF1 + (final - 'A'));
    return;
  }
  const std::string_view parameters(s.data() + 2, s.size() - 3);
  for (char c : parameters) {
    if (!isParameter(static_cast<uint8_t>(c)) || c == '<' || c == '=' || c == '>' || c == '?')
      return;  // intermediates or a private sequence: no key of ours
  }
  if (final == '~') {
    int n = 0;
    size_t i = 0;
    for (; i < parameters.size() && parameters[i] >= '0' && parameters[i] <= '9' && n < 1000; ++i)
      n = n * 10 + (parameters[i] - '0');
    if (i == 0) return;
    if (const int scan = tildeScanCode(n); scan != 0) extended(scan);
    return;
  }
  // Modifiers (ESC [ 1 ; 5 A) do not change the key; the PC's plain key is given.
  if (const int scan = letterScanCode(final); scan != 0) extended(scan);
}

void KeyDecoder::abandonSequence() {
  const std::string s = sequence_;
  sequence_.clear();
  keys_.push_back(27);
  for (size_t i = 1; i < s.size(); ++i) plainByte(static_cast<uint8_t>(s[i]));
}

void KeyDecoder::extended(int scanCode) {
  keys_.push_back(0);
  keys_.push_back(scanCode);
}

}  // namespace korvale
