#ifndef KORVALE_DOS_TEXT_READER_H_
#define KORVALE_DOS_TEXT_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/disk_interface.h"

namespace korvale {

// Reads a file as DOS text mode does ("r"): CR LF arrives as LF; a lone LF ends a line too.
// The file is read front to back, so a pipe reads as well as a file.
class TextReader {
 public:
  explicit TextReader(File& file) : file_(file) {}

  // Reads the next line and gives at most limit of its characters, the line end included
  // and counted as one: a longer line is cut and the rest of it, up to and including its
  // line end, is dropped, so that a long line never shifts the lines after it. False when
  // the file had nothing left.
  bool readLine(size_t limit, std::string* line);
  // True once a read of the file failed (an I/O error, not its end); from then on readLine
  // gives nothing more, as at the end of the file.
  bool failed() const { return failed_; }

 private:
  int next();
  int peek();

  File& file_;
  std::vector<uint8_t> buffer_;
  size_t position_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace korvale

#endif  // KORVALE_DOS_TEXT_READER_H_
