#ifndef KORVALE_TERMINAL_KEY_DECODER_H_
#define KORVALE_TERMINAL_KEY_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace korvale {

// Scan codes of the PC keyboard that the programs see after a 0 key.
constexpr int kScanF1 = 59;  // F2 to F10 follow in order, up to 68
constexpr int kScanHome = 71;
constexpr int kScanUp = 72;
constexpr int kScanPageUp = 73;
constexpr int kScanLeft = 75;
constexpr int kScanRight = 77;
constexpr int kScanEnd = 79;
constexpr int kScanDown = 80;
constexpr int kScanPageDown = 81;
constexpr int kScanInsert = 82;
constexpr int kScanDelete = 83;

// Turns the bytes a terminal (or a pipe) sends into the keys a PC keyboard would give:
// CR 13; LF 13 unless it directly follows a CR (then dropped); DEL 8; NUL 0 3 (the PC's
// Ctrl-@); the cursor, editing and function keys' escape sequences 0 and the scan code;
// every other byte itself.
//
// An escape sequence is taken whole once it is complete. ESC followed by a byte that
// cannot continue a sequence gives 27 and then those bytes, decoded again as keys. A
// complete sequence of a key the PC lacks (Shift-Tab, F11, mouse reports) gives no key.
// Whether an ESC that nothing follows yet is a lone Escape is the reader's to decide:
// it calls finish() when the input has paused (a terminal) or ended (a pipe).
class KeyDecoder {
 public:
  // Takes one byte of input.
  void push(uint8_t byte);
  // The input ends or pauses here: an unfinished sequence is given as its bytes, ESC as 27.
  void finish();

  // True while the bytes taken end inside an unfinished escape sequence.
  bool midSequence() const { return !sequence_.empty(); }
  bool hasKey() const { return !keys_.empty(); }
  // The next key, or -1 when none is decoded.
  int takeKey();

 private:
  // Decodes a byte outside any sequence.
  void plainByte(uint8_t byte);
  // The sequence in sequence_ (ESC included) is complete; gives its key, if any.
  void completeSequence();
  // The sequence cannot go on with `byte`: 27, the rest, then `byte` as keys again.
  void abandonSequence();
  void extended(int scanCode);

  std::deque<int> keys_;
  std::string sequence_;  // ESC and what followed it, while unfinished
  bool afterCr_ = false;
};

}  // namespace korvale

#endif  // KORVALE_TERMINAL_KEY_DECODER_H_
