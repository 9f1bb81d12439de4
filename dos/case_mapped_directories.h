#ifndef KORVALE_DOS_CASE_MAPPED_DIRECTORIES_H_
#define KORVALE_DOS_CASE_MAPPED_DIRECTORIES_H_

#include <list>
#include <string>
#include <utility>

namespace korvale {

// Directories whose host names differ in case from the DOS names, as the host path the DOS
// names form and the host path found, so that the names in them are looked up at once,
// without a vain open of the name as DOS formed it. The last few are kept.
class CaseMappedDirectories {
 public:
  // The host path of a directory noted under the path its DOS names form; null when none.
  const std::string* find(const std::string& pathAsGiven);
  // Notes a directory; nothing when the two paths are the same.
  void note(const std::string& pathAsGiven, const std::string& hostPath);

 private:
  std::list<std::pair<std::string, std::string>> directories_;  // the newest first
};

}  // namespace korvale

#endif  // KORVALE_DOS_CASE_MAPPED_DIRECTORIES_H_
