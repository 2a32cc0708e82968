#include "platform/file_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tivra::platform {

Result<FileLock> FileLock::try_lock(const std::filesystem::path& path, Attempt* attempt) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return error("could not open " + path.string() + ": " + std::strerror(errno));
  // flock locks belong to the open file description, so a second open in
  // this process is refused too, as a second program would be.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    if (err == EWOULDBLOCK) {
      if (attempt) *attempt = Attempt::held_elsewhere;
      ::close(fd);
      return FileLock(-1);
    }
    ::close(fd);
    return error("could not lock " + path.string() + ": " + std::strerror(err));
  }
  if (attempt) *attempt = Attempt::acquired;
  return FileLock(fd);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace tivra::platform
