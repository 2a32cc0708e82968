// The one owner of an open file descriptor: it closes the descriptor when it
// goes out of scope or is given another, on every path, and moves but never
// copies, so a descriptor has exactly one owner at a time.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tivra::platform {

class UniqueFd {
 public:
  UniqueFd() = default;
  // Takes over `fd` (a negative value owns nothing).
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }
  int get() const { return fd_; }

  // Hands the descriptor to the caller, who closes it from now on.
  [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }
  // Closes the descriptor held, if any, and takes over `fd`. A descriptor is
  // closed once even when close fails: a second try could close one that
  // another thread has opened since.
  void reset(int fd = -1) noexcept {
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and answers 0, or the errno of a failed close: where a write
  // must be known to have reached the file, that failure matters.
  int close() noexcept {
    if (fd_ < 0) return 0;
    return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

}  // namespace tivra::platform
