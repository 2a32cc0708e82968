// The one owner of a Windows handle, as UniqueFd is of a descriptor: closed
// when it goes out of scope or is given another, moved but never copied.
#pragma once

#include <windows.h>

#include <utility>

namespace tivra::platform::windows {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  // Takes over `handle`; null and INVALID_HANDLE_VALUE own nothing.
  explicit UniqueHandle(HANDLE handle) noexcept : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  bool valid() const { return handle_ != nullptr; }
  explicit operator bool() const { return valid(); }
  HANDLE get() const { return handle_; }

  [[nodiscard]] HANDLE release() noexcept { return std::exchange(handle_, nullptr); }
  void reset(HANDLE handle = nullptr) noexcept {
    if (handle == INVALID_HANDLE_VALUE) handle = nullptr;
    if (handle_ != nullptr && handle_ != handle) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace tivra::platform::windows
