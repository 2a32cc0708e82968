/*
 * Chooses the backup to restore from and checks it against its manifest. list_backups scans the
 * store and returns the newest folder whose manifest decodes; verify_backup then hashes each
 * listed file, and backup_file_path gives the saved installer. Call verify_backup before using
 * that installer, because backup_file_path checks only the path, not the contents. Nothing is
 * cached, so each call reads the disk as it is at that moment.
 */
#include "backup/src/listing.h"

#include <cerrno>

#include <fmt/format.h>

#include "backup/src/copy.h"
#include "backup/src/layout.h"
#include "backup/src/primitives.h"
#include "core/utf8.h"
#include "platform/paths.h"

namespace tivra::backup {
namespace {

// Matches a drive letter with or without more text after it, so both "C:" and "C:temp" count.
bool is_drive_segment(std::string_view s) {
  return s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// Folds a failed read and a failed decode into none, which is all list_backups needs;
// unreadable_manifest reads again to get the reason.
std::optional<Manifest> read_manifest(const std::filesystem::path& folder) {
  std::string text;
  if (read_bytes(folder / manifest_file_name, text).code != 0) return std::nullopt;
  return decode_manifest(text).manifest;
}

}  // namespace

// Only a whole segment equal to ".." is refused: "install/../x" gives none, while "install/a..b"
// is joined as usual.
std::optional<std::filesystem::path> inside_backup(const std::filesystem::path& dir, std::string_view manifest_path) {
  std::size_t start = 0;
  while (start <= manifest_path.size()) {
    const std::size_t end = std::min(manifest_path.find('/', start), manifest_path.size());
    const std::string_view segment = manifest_path.substr(start, end - start);
    // A drive segment would replace the folder on Windows, where the files
    // of the product are; it is refused here as well.
    if (segment == ".." || is_drive_segment(segment)) return std::nullopt;
    start = end + 1;
  }
  return join_manifest_path(dir, manifest_path);
}

Expected<std::optional<SavedBackup>> list_backups(const std::filesystem::path& data_dir) {
  const auto store = backups_dir(data_dir);
  std::vector<fs::DirEntry> entries;
  if (int rc = fs::list_dir(store, entries)) {
    // A store that does not exist yet means no backups, not a failure.
    if (rc == ENOENT) return std::optional<SavedBackup>();
    return BackupError::file("listing the backups folder", rc);
  }
  std::optional<SavedBackup> best;
  for (const auto& entry : entries) {
    const std::string name = utf8::repaired(entry.name);
    // The repaired name serves only for this prefix test; the folder path is built from the name
    // as listed.
    if (name.starts_with('.') && !name.starts_with(".replaced-")) continue;
    const auto folder = store / platform::path_from_utf8(entry.name);
    fs::FileFacts st;
    if (fs::stat(folder, st) != 0 || st.kind != fs::EntryKind::dir) continue;
    auto manifest = read_manifest(folder);
    if (!manifest) continue;
    // The strict comparison keeps the first one listed when two backups have the same creation
    // time.
    if (!best || manifest->createdAt > best->manifest.createdAt) best = SavedBackup{folder, std::move(*manifest)};
  }
  return best;
}

// A store that cannot be listed gives none here, as list_backups already reports that failure. Dot
// names, set-aside backups included, are not examined.
std::optional<BackupError> unreadable_manifest(const std::filesystem::path& data_dir) {
  const auto store = backups_dir(data_dir);
  std::vector<fs::DirEntry> entries;
  if (fs::list_dir(store, entries) != 0) return std::nullopt;
  for (const auto& entry : entries) {
    const std::string name = utf8::repaired(entry.name);
    if (name.starts_with('.')) continue;
    const auto file = store / platform::path_from_utf8(entry.name) / manifest_file_name;
    std::string text;
    const fs::SysError e = read_bytes(file, text);
    if (e.code == ENOENT || e.code == ENOTDIR) continue;  // not a backup, or one being removed
    if (e.code != 0) return BackupError::manifest_unreadable(path_text(file), e.message());
    auto decoded = decode_manifest(text);
    if (!decoded.manifest) return BackupError::manifest_unreadable(path_text(file), decoded.error);
  }
  return std::nullopt;
}

// Stops at the first problem. Files in the folder that the manifest does not list go unnoticed.
Status verify_backup(const SavedBackup& backup) {
  const Manifest& m = backup.manifest;
  // Checked before the files, since a newer schema may give the entries another meaning. With
  // manifest_schema at 1, schema 2 is refused.
  if (m.schema > manifest_schema)
    return BackupError::damaged(m.version, fmt::format("written by a newer Tivra (schema {})", m.schema));
  for (const FileEntry& entry : m.files) {
    const auto file = inside_backup(backup.dir, entry.path);
    if (!file) return BackupError::damaged(m.version, fmt::format("{} points outside the backup", entry.path));
    auto hash = hash_file(*file);
    if (!hash) {
      // Only a missing file counts as damage. Other errors, such as a refused read, are passed on
      // unchanged, because they say nothing about the backup's contents.
      if (hash.error().sys.code == ENOENT)
        return BackupError::damaged(m.version, fmt::format("{} is missing", entry.path));
      return hash.error();
    }
    if (hash->size != entry.size || hash->sha256 != entry.sha256)
      return BackupError::damaged(m.version, fmt::format("{} has changed since it was saved", entry.path));
  }
  return {};
}

bool install_matches_backup(const SavedBackup& backup) {
  const Manifest& m = backup.manifest;
  if (!m.installDir) return false;
  // Stays false when the manifest lists nothing under "install/", so a backup without program
  // files does not count as a match.
  bool any = false;
  for (const FileEntry& entry : m.files) {
    if (!entry.path.starts_with("install/")) continue;
    any = true;
    // 8 is the length of "install/": "install/bin/a.exe" is looked up as "bin/a.exe" in the
    // install folder.
    const auto file =
        join_manifest_path(platform::path_from_utf8(*m.installDir), std::string_view(entry.path).substr(8));
    // A file that cannot be hashed, for whatever reason, counts as a difference.
    auto hash = hash_file(file);
    if (!hash || hash->size != entry.size || hash->sha256 != entry.sha256) return false;
  }
  return any;
}

std::optional<std::filesystem::path> backup_file_path(const SavedBackup& backup) {
  const auto& installer = backup.manifest.installer;
  if (!installer.path) return std::nullopt;
  // The installer must be one of the listed files, because those are the ones whose size and
  // digest verify_backup compares.
  bool listed = false;
  for (const FileEntry& entry : backup.manifest.files) listed = listed || entry.path == *installer.path;
  if (!listed) return std::nullopt;
  return inside_backup(backup.dir, *installer.path);
}

}  // namespace tivra::backup
