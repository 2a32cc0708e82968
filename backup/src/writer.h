// The backup writer: a copy of the till's data folder (with its offline
// database or a snapshot of it), the web view's data without its caches, the
// installed program and the installer of the running version, made in a
// staging folder after a free-space check, described file by file in its
// manifest, moved into place as the store's only backup.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "backup/src/error.h"
#include "backup/src/manifest.h"

namespace tivra::backup {

// The releases area whose address begins each manifest's installer url.
inline constexpr const char* default_releases_base = "https://releases.grendlaft.com";

// Free bytes of the volume holding a folder, or the system's error.
using FreeSpaceQuery = std::function<fs::SysError(const std::filesystem::path&, std::uint64_t&)>;
fs::SysError volume_free_space(const std::filesystem::path& folder, std::uint64_t& bytes);

struct BackupRequest {
  std::filesystem::path data_dir;
  std::string version;
  FreeSpaceQuery free_space = volume_free_space;
  BackupReason reason = BackupReason::Manual;
  std::string releases_base = default_releases_base;
};

struct InstallerSourceFile {
  std::filesystem::path path;
  InstallerSource source = InstallerSource::Cache;
};

struct BackupSources {
  std::optional<std::filesystem::path> install_dir;
  std::optional<std::filesystem::path> webview_dir;
  std::optional<std::filesystem::path> db_snapshot;
  std::optional<InstallerSourceFile> installer;
};

// The url of a version's installer: the base, "/pos/", the version as it is,
// "/Tivra_", the version again, "_x64-setup.exe".
std::string installer_url(const std::string& base, const std::string& version);

Expected<Manifest> write_backup(const BackupRequest& request, const BackupSources& sources);

}  // namespace tivra::backup
