#ifndef KORVALE_TERMINAL_CODE_PAGE_437_H_
#define KORVALE_TERMINAL_CODE_PAGE_437_H_

#include <cstddef>
#include <cstdint>

namespace korvale {

// The board's character set, code page 437, at the edge of a terminal whose locale character
// set is UTF-8. Bytes below 80h are the same in both and pass untouched.

// True when the locale of the environment (LC_ALL, LC_CTYPE, LANG) has the character set
// UTF-8. The program's own locale stays "C", so case rules never follow the environment's.
bool localeIsUtf8();

constexpr size_t kMaxUtf8Bytes = 3;  // every character of code page 437 fits in three

// Puts the UTF-8 bytes of the code page 437 character `byte` in `out`; their count.
size_t cp437ToUtf8(uint8_t byte, char out[kMaxUtf8Bytes]);

// Takes what a UTF-8 keyboard sends, byte by byte, and gives the code page 437 bytes of
// the characters typed. A character that the code page lacks and a malformed sequence
// give nothing.
class Utf8KeyReader {
 public:
  // The code page 437 byte that `byte` completes, or -1 when it completes none.
  int push(uint8_t byte);

 private:
  char32_t character_ = 0;
  int bytesToCome_ = 0;
};

}  // namespace korvale

#endif  // KORVALE_TERMINAL_CODE_PAGE_437_H_
