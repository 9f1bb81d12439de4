/*
 * Keeps up to eight pairs of a path as given and its host path, newest first. find moves a hit to
 * the front, so the pair dropped is the one least recently found or noted.
 */
#include "dos/case_mapped_directories.h"

namespace korvale {

namespace {

constexpr size_t kDirectoriesKept = 8;

}  // namespace

const std::string* CaseMappedDirectories::find(const std::string& pathAsGiven) {
  for (auto it = directories_.begin(); it != directories_.end(); ++it) {
    if (it->first != pathAsGiven) continue;
    directories_.splice(directories_.begin(), directories_, it);
    return &directories_.front().second;
  }
  return nullptr;
}

void CaseMappedDirectories::note(const std::string& pathAsGiven, const std::string& hostPath) {
  if (hostPath == pathAsGiven || find(pathAsGiven) != nullptr) return;
  directories_.emplace_front(pathAsGiven, hostPath);
  if (directories_.size() > kDirectoriesKept) directories_.pop_back();
}

}  // namespace korvale
