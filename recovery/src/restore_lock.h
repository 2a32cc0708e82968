// restore.lock (in the recovery folder): held by the one run of the tool
// that decides on and runs a restore of this till. The file keeps the
// holder's process id; it is never deleted, and closing it (or the process
// ending) lets the next run in.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/file_lock.h"

namespace tivra::recovery {

inline constexpr const char* restore_lock_name = "restore.lock";

// Tries once, without waiting; none when another run holds it or the file
// cannot be opened.
std::optional<platform::FileLock> take_restore_lock(const std::filesystem::path& data_dir);

}  // namespace tivra::recovery
