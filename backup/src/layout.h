// Where the library keeps things under the till's data folder and how it
// names them: the recovery folder and its files, the backup store with one
// folder per saved version and its staging and set-aside names, the
// installer cache, the joining of a manifest's '/'-separated paths, which
// entries a backup saves, keeping a single backup, and clearing the places
// where earlier restores kept what they replaced.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/src/error.h"

namespace tivra::backup {

using std::filesystem::path;

inline constexpr std::array<const char*, 9> cache_folder_names = {
    "Cache",     "Code Cache",        "GPUCache",        "GrShaderCache", "ShaderCache",
    "DawnCache", "DawnGraphiteCache", "DawnWebGPUCache", "Crashpad"};

inline constexpr const char* database_file_names[] = {"tivra-offline.db", "tivra-offline.db-wal",
                                                      "tivra-offline.db-shm"};

// ASCII letters, digits, '+', '-' and '.' stay; every other character (of
// any length in bytes) becomes one '_'; outer dots go; never empty.
std::string sanitize_version(std::string_view version);

path recovery_dir(const path& data_dir);
path backups_dir(const path& data_dir);
path backup_dir(const path& data_dir, std::string_view version);
path incoming_dir(const path& data_dir, std::string_view version);
path replaced_dir(const path& data_dir, std::string_view version);
path installers_dir(const path& data_dir);
path installer_cache_path(const path& data_dir, std::string_view version);
// The installer's minisign signature beside it ("<installer>.minisig").
path cached_signature_path(const path& installer);
path skip_version_path(const path& data_dir);
path last_revert_dir(const path& data_dir);
path last_revert_sibling(const path& webview_dir);
std::vector<path> last_revert_places(const path& data_dir, const std::optional<path>& webview_dir);

// Joins each non-empty '/'-separated segment in turn; nothing is refused
// here (callers that need the result inside a folder check it).
path join_manifest_path(const path& folder, std::string_view manifest_path);
path join_owned(const path& p, std::string component);

// Keeps an entry of the data folder unless its first component is
// "recovery" or "backups", or, with `snapshot` set, it is one of the three
// database files at the top.
bool data_entry_filter(const path& relative, bool snapshot);
// Skips any entry below one of the nine cache folders.
bool cache_path_filter(const path& relative);

// Moves the staging folder to its final name, setting an earlier backup of
// the same version aside first and putting it back if the last move fails.
Status move_backup_into_place(const path& staging, const path& final_dir, const path& set_aside);

// Removes every entry of the store but `keep`; never fails.
void prune_other_backups(const path& store, const path& keep);

// Removes the last-revert places and their numbered copies; answers the
// first failure after trying every one.
Status sweep_stale_entries(const path& data_dir, const std::optional<path>& webview_dir);

// True for "" followed by an optional '+' and 1+ digits fitting in 64 bits.
bool is_sweep_number(std::string_view text);

}  // namespace tivra::backup
