/*
 * Tries the same lock file again from the holding process, from a forked child and after the
 * holder is gone.
 */
#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tivra::platform {

TEST(FileLock, OneHolderAtATimeAcrossProcessesAndReleasedOnDrop) {
  const auto path = std::filesystem::temp_directory_path() / ("tivra-lock-" + std::to_string(::getpid()));
  FileLock::Attempt attempt{};
  {
    auto first = FileLock::try_lock(path, &attempt);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(attempt, FileLock::Attempt::acquired);
    // A lock that is taken is no error: the result is ok, the attempt says held_elsewhere and the
    // returned object holds nothing.
    auto second = FileLock::try_lock(path, &attempt);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(attempt, FileLock::Attempt::held_elsewhere);
    EXPECT_FALSE(second->held());
    const pid_t child = ::fork();
    // The child answers through its exit code and leaves by _exit, so the lock object it inherited
    // is never destroyed there.
    if (child == 0) {
      FileLock::Attempt a{};
      auto r = FileLock::try_lock(path, &a);
      ::_exit(r.ok() && a == FileLock::Attempt::held_elsewhere ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  auto again = FileLock::try_lock(path, &attempt);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(attempt, FileLock::Attempt::acquired);
  std::filesystem::remove(path);
}

TEST(FileLock, UnopenableFileIsAnError) {
  FileLock::Attempt attempt{};
  auto r = FileLock::try_lock("/nonexistent-folder/app.lock", &attempt);
  EXPECT_FALSE(r.ok());
}

}  // namespace tivra::platform
