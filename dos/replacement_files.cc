#include "dos/replacement_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "dos/dos_path.h"
#include "dos/open_mode.h"

namespace korvale {

namespace {

// The target of a replacement written in place: the new bytes go over the old ones, and
// commit sets the length last, so that a run ended before leaves old bytes where new ones
// were not yet written, never a file cut short.
class WrittenInPlace : public File {
 public:
  explicit WrittenInPlace(std::unique_ptr<File> target) : target_(std::move(target)) {}

  int64_t length() override { return target_->length(); }
  int64_t readAt(uint64_t offset, void* buffer, size_t size) override {
    return target_->readAt(offset, buffer, size);
  }
  bool writeAt(uint64_t offset, const void* buffer, size_t size) override {
    if (!target_->writeAt(offset, buffer, size)) return false;
    end_ = std::max<uint64_t>(end_, offset + size);
    return true;
  }
  bool readOnly() override { return target_->readOnly(); }
  bool sync() override { return target_->sync(); }
  bool setLength(uint64_t length) override { return target_->setLength(length); }

  // Where the last of the bytes written ends: the new file's length.
  uint64_t end() const { return end_; }

 private:
  std::unique_ptr<File> target_;
  uint64_t end_ = 0;
};

}  // namespace

std::string ReplacementFiles::temporaryName(const std::string& targetPath, bool shortName) {
  // Upper case in an 8.3 name, as such a file system keeps it.
  const char* hex = shortName ? "0123456789ABCDEF" : "0123456789abcdef";
  // The short name takes the number's low half.
  uint64_t n = shortName ? disk_.uniqueNumber() << 32 : disk_.uniqueNumber();
  std::string number(shortName ? 8 : 16, '0');
  for (char& c : number) {
    c = hex[n >> 60];
    n <<= 4;
  }
  // "$$$", the DOS programs' mark of a temporary file.
  if (shortName) return joinHostPath(hostDirectoryOf(targetPath), number + ".$$$");
  const size_t slash = targetPath.rfind('/');
  const std::string name = slash == std::string::npos ? targetPath : targetPath.substr(slash + 1);
  return joinHostPath(hostDirectoryOf(targetPath), "." + name + "." + number + ".new");
}

Replacement ReplacementFiles::create(const std::string& targetPath, const HostEntry* like) {
  constexpr int kNameTries = 4;
  Replacement replacement;
  if (like != nullptr) replacement.like = *like;
  replacement.targetPath = targetPath;
  const HostEntry target = disk_.stat(targetPath);
  if (!mayMakeAnew(target)) return replacement;
  replacement.file = disk_.createUnnamed(hostDirectoryOf(targetPath));
  if (replacement.file != nullptr) return replacement;
  // A random name, so that runs on other machines sharing the directory never meet.
  int error = 0;
  auto makeTemporary = [&](bool shortName) {
    for (int i = 0; i < kNameTries; ++i) {
      replacement.tempPath = temporaryName(targetPath, shortName);
      replacement.file =
          disk_.open(replacement.tempPath, HostOpen::kTemporary, &error, EntryKind::kUnknown);
      if (replacement.file != nullptr || error != EEXIST) return;
    }
  };
  makeTemporary(false);
  // A file system that keeps only 8.3 names (msdos, a DOS partition) refuses the hidden one.
  if (replacement.file == nullptr && error == EINVAL) makeTemporary(true);
  if (replacement.file != nullptr) return replacement;
  replacement.tempPath.clear();
  if (target.exists && (error == EACCES || error == EPERM)) {
    auto file = disk_.open(targetPath, HostOpen::kReadWrite, nullptr, EntryKind::kUnknown);
    if (file != nullptr) {
      replacement.file = std::make_unique<WrittenInPlace>(std::move(file));
      replacement.inPlace = true;
    }
  }
  return replacement;
}

bool ReplacementFiles::commit(Replacement* replacement) {
  if (replacement->inPlace) {
    auto& written = static_cast<WrittenInPlace&>(*replacement->file);
    const bool done = written.setLength(written.end()) && written.sync();
    replacement->file.reset();
    return done;
  }
  const HostEntry target = disk_.stat(replacement->targetPath);
  // A file that replaces another keeps its mode, owner and group, so that a board shared by
  // several users (root's cron, the board's user, each node's) stays theirs; a new file gets
  // what the run gives (the umask).
  const HostEntry& old = target.exists ? target : replacement->like;
  if (old.exists && old.regular) replacement->file->keepAttributesOf(old);
  // What is on the disk before the rename is what a power cut leaves under the name after it.
  bool done = replacement->file->sync();
  if (done && replacement->tempPath.empty()) {
    replacement->tempPath = temporaryName(replacement->targetPath, false);
    done = replacement->file->link(replacement->tempPath);
    if (!done) replacement->tempPath.clear();
  }
  replacement->file.reset();
  if (!done || !mayMakeAnew(target) ||
      !disk_.rename(replacement->tempPath, replacement->targetPath)) {
    if (!replacement->tempPath.empty()) disk_.remove(replacement->tempPath);
    return false;
  }
  // The new file has its name whatever this answers; only a power cut could still undo it.
  disk_.syncDirectory(hostDirectoryOf(replacement->targetPath));
  return true;
}

void ReplacementFiles::discard(Replacement* replacement) {
  replacement->file.reset();
  if (!replacement->tempPath.empty()) disk_.remove(replacement->tempPath);
}

}  // namespace korvale
