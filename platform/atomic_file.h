// Files that must never be half-written: the new content goes to a sibling,
// is flushed, and is renamed over the final name; the folder is flushed too,
// so the new name survives a power cut.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace tivra::platform {

struct AtomicWriteOptions {
  std::string_view sibling_suffix = ".partial";  // the sibling is <final><suffix>
  unsigned mode = 0644;                          // permission bits of a new file
  bool sync = true;                              // fsync the file and its folder
};

// Writes `content` to `path` through the sibling and a rename. On failure the
// previous file stays whole and the sibling is removed.
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view content,
                               const AtomicWriteOptions& options = {});

// fsync of a folder, after a rename or a new entry in it.
Result<void> sync_dir(const std::filesystem::path& dir);

// Reads a whole file. A missing file is an error whose `missing` flag is set.
Result<std::string> read_file(const std::filesystem::path& path, bool* missing = nullptr);

}  // namespace tivra::platform
