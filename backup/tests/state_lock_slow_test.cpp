// The real wait for state.lock: another process keeps it for 11 s, and the
// transaction gives up after its 10 s.
#include <chrono>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backup/src/state_file.h"
#include "backup/tests/test_dirs.h"

namespace tivra::backup {
namespace {

TEST(StateLockWait, AnotherProcessHoldingTheLockElevenSecondsMakesItFailAfterTen) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "recovery");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    const int fd = ::open((dir / "recovery" / "state.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    (void)::write(ready[1], "x", 1);
    ::sleep(11);
    ::_exit(0);
  }
  // With the parent's write end closed, a child that dies before locking
  // ends this read at once instead of leaving it blocked.
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  const auto start = std::chrono::steady_clock::now();
  Status s = update_state(dir.path(), [](UpdateState&) {});
  const auto waited = std::chrono::steady_clock::now() - start;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "waiting for the update state: another program kept it locked");
  EXPECT_GE(waited, std::chrono::milliseconds(9900));
  EXPECT_LT(waited, std::chrono::milliseconds(10900));
}

}  // namespace
}  // namespace tivra::backup
