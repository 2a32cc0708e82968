// Finding the backup to work with and checking it: the newest readable
// backup of the store, its files against its manifest, and whether the
// install folder still holds the program files the backup saved.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "backup/src/error.h"
#include "backup/src/manifest.h"

namespace tivra::backup {

struct SavedBackup {
  std::filesystem::path dir;
  Manifest manifest;
};

inline constexpr std::uint32_t manifest_schema = 1;

// None when the store is missing or holds no readable backup. Failure:
// "listing the backups folder".
Expected<std::optional<SavedBackup>> list_backups(const std::filesystem::path& data_dir);

// The first backup folder (in the listing's order) whose manifest.json is
// there but cannot be read or decoded, as `manifest_unreadable` naming the
// file; none when every manifest reads. list_backups passes such a folder
// over, so that it never hides a sound backup; this names it when nothing
// sound is left.
std::optional<BackupError> unreadable_manifest(const std::filesystem::path& data_dir);

// Every listed file inside the folder, present, and of its size and digest.
Status verify_backup(const SavedBackup& backup);

bool install_matches_backup(const SavedBackup& backup);

// The saved installer's file, only when its manifest path stays inside the
// backup and is one of the backup's listed (and so verified) files.
std::optional<std::filesystem::path> backup_file_path(const SavedBackup& backup);

// The joined manifest path when it stays inside `dir` (no ".." and no drive
// segment), else none.
std::optional<std::filesystem::path> inside_backup(const std::filesystem::path& dir, std::string_view manifest_path);

}  // namespace tivra::backup
