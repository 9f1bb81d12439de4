// Each case runs in a child process of its own, since the signals under test end it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "dos/disk_interface.h"
#include "tests/program_runner.h"
#include "tests/temp_dir.h"

namespace korvale {
namespace {

// Runs `child` in a child process and waits (bounded) for its end; the signal that ended
// it, or 0.
template <typename Child>
int signalEnding(Child child) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    child();
    ::_exit(0);
  }
  int status = 0;
  if (!reapWithin(pid, std::chrono::seconds(10), &status)) ADD_FAILURE() << "the child did not end";
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(TemporaryFiles, ASignalThatEndsTheProgramRemovesThemFirst) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(::strsignal(signal));
    TempDir dir;
    const std::string kept = dir.path() + "/.KEPT.1.new";
    const std::string renamed = dir.path() + "/.RENAMED.2.new";
    const std::string temporary = dir.path() + "/.POSTSCAN.IDX.3.new";
    const int ended = signalEnding([&] {
      RealDiskInterface disk;
      auto a = disk.open(kept, HostOpen::kTemporary, nullptr, EntryKind::kUnknown);
      auto b = disk.open(renamed, HostOpen::kTemporary, nullptr, EntryKind::kUnknown);
      auto c = disk.open(temporary, HostOpen::kTemporary, nullptr, EntryKind::kUnknown);
      if (a == nullptr || b == nullptr || c == nullptr) ::_exit(2);
      // A temporary file renamed into place is a temporary file no more.
      if (!disk.rename(renamed, dir.path() + "/RENAMED")) ::_exit(3);
      ::raise(signal);
    });
    EXPECT_EQ(ended, signal);
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/RENAMED"));
  }
}

TEST(TemporaryFiles, AnUnnamedFileIsNamedOnlyWhenLinked) {
  TempDir dir;
  RealDiskInterface disk;
  auto file = disk.createUnnamed(dir.path());
  if (file == nullptr) GTEST_SKIP() << "this filesystem makes no file without a name";
  ASSERT_TRUE(file->writeAt(0, "bytes", 5));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  ASSERT_TRUE(file->link(dir.path() + "/NAMED"));
  file.reset();
  std::string names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names += entry.path().filename().string() + ";";
  }
  EXPECT_EQ(names, "NAMED;");
  EXPECT_EQ(std::filesystem::file_size(dir.path() + "/NAMED"), 5u);
}

}  // namespace
}  // namespace korvale
