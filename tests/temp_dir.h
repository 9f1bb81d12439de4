#ifndef KORVALE_TESTS_TEMP_DIR_H_
#define KORVALE_TESTS_TEMP_DIR_H_

#include <string>

namespace korvale {

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace korvale

#endif  // KORVALE_TESTS_TEMP_DIR_H_
