// Whole-file locks on Windows: LockFileEx on a handle that no started
// program inherits. The lock belongs to the handle, so a second FileLock of
// this process is refused as another program's would be, and closing the
// handle releases it.
#include "platform/file_lock.h"

#include <utility>

#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace tivra::platform {

Result<FileLock> FileLock::try_lock(const std::filesystem::path& path, Attempt* attempt) {
  SECURITY_ATTRIBUTES not_inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  windows::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &not_inherited,
                                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return error("could not open " + path.string() + ": " + windows::last_error_text());
  OVERLAPPED whole_file{};
  if (!::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                    &whole_file)) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
      if (attempt) *attempt = Attempt::held_elsewhere;
      return FileLock(nullptr);
    }
    return error("could not lock " + path.string() + ": " + windows::error_text(code));
  }
  if (attempt) *attempt = Attempt::acquired;
  return FileLock(file.release());
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
  if (handle_ == nullptr) return;
  OVERLAPPED whole_file{};
  ::UnlockFileEx(handle_, 0, MAXDWORD, MAXDWORD, &whole_file);
  ::CloseHandle(std::exchange(handle_, nullptr));
}

}  // namespace tivra::platform
