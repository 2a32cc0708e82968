// The manifest of a backup (manifest.json at the top of its folder): which
// version it holds, when and why it was made, how the database was saved,
// where the installer is, and the size and SHA-256 of every file it holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/src/copy.h"
#include "backup/src/error.h"
#include "backup/src/state_doc.h"
#include "backup/src/utc_time.h"

namespace tivra::backup {

enum class BackupReason { Installer, AppUpdate, Manual };
enum class DbMode { ClosedCopy, VacuumInto, None };

const char* backup_reason_word(BackupReason r);
std::optional<BackupReason> parse_backup_reason(std::string_view word);
const char* db_mode_word(DbMode m);

struct DbInfo {
  DbMode mode = DbMode::None;
  std::vector<std::string> files;
  friend bool operator==(const DbInfo&, const DbInfo&) = default;
};

struct InstallerInfo {
  InstallerSource source = InstallerSource::Missing;
  std::optional<std::string> path;
  std::optional<std::string> sha256;
  std::string url;
  friend bool operator==(const InstallerInfo&, const InstallerInfo&) = default;
};

struct Manifest {
  std::uint32_t schema = 1;
  std::string version;
  UtcTime createdAt;
  BackupReason reason = BackupReason::Manual;
  std::string platform = "windows";
  std::optional<std::string> installDir;
  DbInfo db;
  InstallerInfo installer;
  std::uint64_t durationMs = 0;
  std::vector<FileEntry> files;
  friend bool operator==(const Manifest&, const Manifest&) = default;
};

inline constexpr const char* manifest_file_name = "manifest.json";

std::string manifest_json(const Manifest& m);
// Writes <folder>/manifest.json with write_file_synced.
Status write_manifest(const std::filesystem::path& folder, const Manifest& m);

struct ManifestDecode {
  std::optional<Manifest> manifest;
  std::string error;  // "duplicate field `x`", "missing field `x`", ...
};
// No byte-order mark, one object, unknown keys ignored, strict types.
ManifestDecode decode_manifest(std::string_view text);

}  // namespace tivra::backup
