// The file primitives the rest of the library builds on: which refusals are
// worth retrying and the loop that retries them, the rename with a bounded
// retry, removal of a folder tree that never follows links, the durable write
// of a small file, and small whole-file operations.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "backup/src/error.h"

namespace tivra::backup {

using Deadline = std::chrono::steady_clock::time_point;
using std::chrono::milliseconds;

inline Deadline deadline_after(std::chrono::steady_clock::duration d) { return std::chrono::steady_clock::now() + d; }
inline bool before(Deadline d) { return std::chrono::steady_clock::now() < d; }

inline constexpr milliseconds retry_pause{100};
inline constexpr std::chrono::seconds retry_window{5};

// A refusal that another program's handle causes and that passes when it is
// closed: permission denied, or a busy file (the stand-ins on Linux for the
// Windows sharing and lock violations).
bool is_retryable_fs_error(const fs::SysError& e);

// Runs `attempt` (0 or an errno) until it succeeds, fails with an error that
// is not retryable, or the deadline passes; 100 ms apart. Answers the last
// error.
fs::SysError retry_fs(const std::function<int()>& attempt, Deadline deadline);

// Renames, retrying only "permission denied" for up to `window`. The new
// name is flushed into its folder.
fs::SysError rename_with_retry(const std::filesystem::path& from, const std::filesystem::path& to,
                               std::chrono::steady_clock::duration window = retry_window);

// Removes the folder and everything under it; a link is removed as itself,
// never followed. A missing folder is success. Failure: "removing {}".
Status remove_dir_if_present(const std::filesystem::path& dir);

// Create or truncate, write everything, flush, close. Failures: "creating
// {}", "writing {}", "flushing {}".
Status write_file_synced(const std::filesystem::path& path, std::string_view bytes);

// A whole file's bytes; a missing file answers ENOENT.
fs::SysError read_bytes(const std::filesystem::path& path, std::string& out);
// A whole file as UTF-8; text that is not UTF-8 is an error (EILSEQ).
fs::SysError read_text_owned(const std::filesystem::path& path, std::string& out);
int remove_file_owned(const std::filesystem::path& path);
// A folder with all missing parents; an existing folder is success.
int create_dir_all_owned(const std::filesystem::path& dir);

// The path as text for step texts.
std::string path_text(const std::filesystem::path& p);

// Pauses the calling thread; tests make no real waits longer than needed.
void pause_for(std::chrono::steady_clock::duration d);

}  // namespace tivra::backup
