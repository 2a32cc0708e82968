// The `backup` command, run by the installer before it replaces the
// installed version: saves that version (its data, install folder and
// installer) as the backup, records the update as pending, and answers one
// report, which is also kept as the update state's lastBackup. The checks
// run in a fixed order and the first that decides ends the command.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "backup/src/manifest.h"
#include "backup/src/state_doc.h"
#include "backup/src/writer.h"
#include "recovery/src/cli.h"
#include "recovery/src/flow_link.h"
#include "recovery/src/platform/platform.h"

namespace tivra::recovery {

struct BackupOptions {
  std::optional<std::string> old_version;
  std::optional<std::string> new_version;
  std::optional<std::filesystem::path> install_dir;
  std::optional<std::filesystem::path> this_installer;
  backup::BackupReason reason = backup::BackupReason::Installer;
};

// "app-update" and "manual" as they are; any other word, or none, is the
// installer's reason.
BackupOptions parse_backup_reason(const BackupCommand& command);

using InstallerFetch =
    std::function<std::optional<FoundInstaller>(const std::filesystem::path& data_dir, const std::string& version)>;

struct BackupTools {
  InstallerFetch fetch_installer;
  backup::FreeSpaceQuery free_space = backup::volume_free_space;
};

backup::BackupReport run_backup_command(const BackupOptions& options, Platform& platform, const BackupTools& tools);

}  // namespace tivra::recovery
