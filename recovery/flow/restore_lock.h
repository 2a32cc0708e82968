// restore.lock: the recovery tool's own lock, held by the one run that may
// restore this till. The file holds the holder's process id and is never
// deleted; closing it (or the process ending) lets the next run in.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/file_lock.h"

namespace tivra::recovery {

std::filesystem::path restore_lock_path(const std::filesystem::path& data_dir);

// Taken without waiting; none when another run holds it or it cannot be
// opened.
std::optional<platform::FileLock> take_restore_lock(const std::filesystem::path& data_dir);

}  // namespace tivra::recovery
