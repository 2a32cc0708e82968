// Advisory whole-file locks (app.lock, state.lock, restore.lock): the file is
// opened close-on-exec (on Windows: with a handle no child inherits), so a
// started child never inherits the lock, and the lock is released when the
// FileLock is destroyed, on every path.
#pragma once

#include <filesystem>

#include "core/result.h"
#if !defined(_WIN32)
#include "platform/unique_fd.h"
#endif

namespace tivra::platform {

class FileLock {
 public:
  enum class Attempt { acquired, held_elsewhere };

  // Tries once to lock `path` exclusively, creating the file when missing.
  // An error is a failure to open or lock; a lock held by another process
  // (or another FileLock of this one) is held_elsewhere.
  static Result<FileLock> try_lock(const std::filesystem::path& path, Attempt* attempt);

#if defined(_WIN32)
  FileLock(FileLock&& other) noexcept;
#else
  FileLock(FileLock&& other) noexcept = default;
#endif
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  void release();

#if defined(_WIN32)
  bool held() const { return handle_ != nullptr; }

 private:
  explicit FileLock(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;  // the locked file's HANDLE, closed by release()
#else
  bool held() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }

 private:
  explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
#endif
};

}  // namespace tivra::platform
