#include "recovery/src/restore_lock.h"

#include <string>
#include <unistd.h>

#include "backup/src/layout.h"

namespace tivra::recovery {

std::optional<platform::FileLock> take_restore_lock(const std::filesystem::path& data_dir) {
  const auto folder = backup::recovery_dir(data_dir);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  platform::FileLock::Attempt attempt{};
  auto lock = platform::FileLock::try_lock(folder / restore_lock_name, &attempt);
  if (!lock || attempt != platform::FileLock::Attempt::acquired) return std::nullopt;
  // The holder's id is for people looking at the folder; writing it may
  // fail without weakening the lock.
  const std::string pid = std::to_string(::getpid());
  if (::ftruncate(lock->fd(), 0) == 0) {
    [[maybe_unused]] const auto written = ::pwrite(lock->fd(), pid.data(), pid.size(), 0);
  }
  return std::move(*lock);
}

}  // namespace tivra::recovery
