#include "platform/file_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tivra::platform {

Result<FileLock> FileLock::try_lock(const std::filesystem::path& path, Attempt* attempt) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!fd) return error("could not open " + path.string() + ": " + std::strerror(errno));
  // flock locks belong to the open file description, so a second open in
  // this process is refused too, as a second program would be.
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    if (err == EWOULDBLOCK) {
      if (attempt) *attempt = Attempt::held_elsewhere;
      return FileLock(UniqueFd());
    }
    return error("could not lock " + path.string() + ": " + std::strerror(err));
  }
  if (attempt) *attempt = Attempt::acquired;
  return FileLock(std::move(fd));
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::move(other.fd_);
  }
  return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
  if (!fd_) return;
  ::flock(fd_.get(), LOCK_UN);
  fd_.reset();
}

}  // namespace tivra::platform
