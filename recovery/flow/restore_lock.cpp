#include "recovery/flow/restore_lock.h"

#include <unistd.h>

#include <string>
#include <system_error>

#include "backup/src/layout.h"

namespace tivra::recovery {

std::filesystem::path restore_lock_path(const std::filesystem::path& data_dir) {
  return backup::recovery_dir(data_dir) / "restore.lock";
}

std::optional<platform::FileLock> take_restore_lock(const std::filesystem::path& data_dir) {
  std::error_code ignored;
  std::filesystem::create_directories(backup::recovery_dir(data_dir), ignored);
  platform::FileLock::Attempt attempt = platform::FileLock::Attempt::acquired;
  auto lock = platform::FileLock::try_lock(restore_lock_path(data_dir), &attempt);
  if (!lock.ok() || attempt != platform::FileLock::Attempt::acquired) return std::nullopt;
  // The content only tells a person which process holds it: a failed write
  // leaves the lock as good.
  const std::string pid = std::to_string(::getpid());
  if (::ftruncate(lock->fd(), 0) == 0) (void)!::pwrite(lock->fd(), pid.data(), pid.size(), 0);
  return std::move(lock).value();
}

}  // namespace tivra::recovery
