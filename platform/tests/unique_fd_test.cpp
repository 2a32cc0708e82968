/*
 * Checks that UniqueFd closes its descriptor exactly when it should, by asking the kernel about
 * the bare number after the owner has moved, been reset, released it or gone.
 */
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tivra::platform {
namespace {

// F_GETFD changes nothing and fails for a closed number. Numbers are reused, so ask before
// anything else opens a file.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int open_null() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueFd, ClosesWhatItOwnsOnceOnEveryWayOut) {
  int fd = open_null();
  { UniqueFd owner(fd); }
  EXPECT_FALSE(is_open(fd)) << "closed when it goes out of scope";

  UniqueFd first(open_null());
  fd = first.get();
  UniqueFd second(std::move(first));
  EXPECT_FALSE(first.valid());
  EXPECT_TRUE(is_open(fd)) << "a move hands the descriptor over without closing it";
  // The new descriptor is opened while the old one is still held, so it gets a different number
  // and the check below really sees the old one closed.
  second = UniqueFd(open_null());
  EXPECT_FALSE(is_open(fd)) << "a descriptor given another closes the old one";

  UniqueFd held(open_null());
  fd = held.get();
  held.reset(fd);
  EXPECT_TRUE(is_open(fd)) << "resetting to the same descriptor keeps it";
  const int released = held.release();
  EXPECT_FALSE(held.valid());
  EXPECT_TRUE(is_open(released)) << "a released descriptor is the caller's";
  ::close(released);
}

TEST(UniqueFd, CloseAnswersTheErrorOfAFailedClose) {
  UniqueFd owner(open_null());
  EXPECT_EQ(owner.close(), 0);
  EXPECT_FALSE(owner.valid());
  EXPECT_EQ(owner.close(), 0) << "nothing left to close";

  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[1]);
  UniqueFd stale(pipe_ends[1]);  // already closed behind the owner's back
  // The owner is empty even after a failed close, so its destructor does not try that number
  // again.
  EXPECT_EQ(stale.close(), EBADF);
  EXPECT_FALSE(stale.valid());
  ::close(pipe_ends[0]);
}

TEST(UniqueFd, LivesInContainersThatMoveTheirElements) {
  // No capacity is reserved, so growing to 20 elements has to move the owners already inside.
  std::vector<UniqueFd> owners;
  std::vector<int> fds;
  for (int i = 0; i < 20; ++i) {
    owners.emplace_back(open_null());
    fds.push_back(owners.back().get());
  }
  for (int fd : fds) EXPECT_TRUE(is_open(fd)) << "growing the vector moved the owners without closing";
  owners.clear();
  for (int fd : fds) EXPECT_FALSE(is_open(fd));
}

}  // namespace
}  // namespace tivra::platform
