/*
 * Makes one backup of the data folder and, when given, the webview folder, the install folder, a
 * database snapshot and an installer. write_backup first adds up the source sizes and compares
 * them with the free space, then copies everything into a staging folder while building the
 * manifest from the copied files. The manifest is written into staging last, and only then is the
 * folder moved to its final name and the other backups pruned. Any error ends the run at once and
 * is returned to the caller.
 */
#include "backup/src/writer.h"

#include <cerrno>
#include <chrono>

#include "backup/src/copy.h"
#include "backup/src/layout.h"
#include "backup/src/primitives.h"

namespace tivra::backup {
namespace {

using std::filesystem::path;

// The size of a file the caller names; only a plain file is taken, as
// reading a FIFO or a device would never end.
Expected<std::uint64_t> single_file_size(const path& file) {
  fs::FileFacts st;
  // This stat follows links, so a link to a plain file is accepted and counts with its target's
  // size.
  if (int rc = fs::stat(file, st)) return BackupError::file("reading " + path_text(file), rc);
  if (st.kind != fs::EntryKind::file)
    return BackupError::file("reading " + path_text(file), fs::SysError{EINVAL, "not a plain file"});
  return st.size;
}

// Adds up the same sources through the same filters as copy_sources. Keep the two in step: a
// source copied but not counted here would escape the free space check.
Expected<std::uint64_t> estimate(const BackupRequest& request, const BackupSources& sources) {
  const bool snapshot = sources.db_snapshot.has_value();
  std::uint64_t total = 0;
  auto add = [&](Expected<std::uint64_t> part) -> Status {
    if (!part) return part.error();
    total += *part;
    return {};
  };
  const WalkFilter data_filter = [snapshot](const path& rel) { return data_entry_filter(rel, snapshot); };
  if (Status s = add(tree_size(request.data_dir, data_filter)); !s) return s.error();
  if (sources.webview_dir)
    if (Status s = add(tree_size(*sources.webview_dir, cache_path_filter)); !s) return s.error();
  if (sources.install_dir)
    if (Status s = add(tree_size(*sources.install_dir, accept_all)); !s) return s.error();
  if (sources.db_snapshot)
    if (Status s = add(single_file_size(*sources.db_snapshot)); !s) return s.error();
  if (sources.installer)
    if (Status s = add(single_file_size(sources.installer->path)); !s) return s.error();
  return total;
}

// Adds to files only when the whole tree was copied. The callers pass the staging folder as base,
// and database_record relies on the resulting paths starting with data/.
Status append_tree(std::vector<FileEntry>& files, const path& source, const path& dest, const WalkFilter& filter,
                   const path& base) {
  auto copied = copy_tree_hashed(source, dest, filter, base);
  if (!copied) return copied.error();
  files.insert(files.end(), copied->begin(), copied->end());
  return {};
}

// Looks for each known database name among the copied files, so the list follows the order of
// database_file_names and holds only what was really copied. With none found the mode is None,
// even if a snapshot was given.
DbInfo database_record(const std::vector<FileEntry>& files, bool snapshot) {
  DbInfo db;
  for (const char* name : database_file_names) {
    const std::string wanted = std::string("data/") + name;
    for (const FileEntry& f : files) {
      if (f.path == wanted) {
        db.files.push_back(wanted);
        break;
      }
    }
  }
  db.mode = db.files.empty() ? DbMode::None : snapshot ? DbMode::VacuumInto : DbMode::ClosedCopy;
  return db;
}

// Every copy into the staging folder, each file hashed as it is written, in
// the order the manifest lists them, so the manifest describes exactly what
// the staging folder holds.
Status copy_sources(const BackupRequest& request, const BackupSources& sources, const path& staging, Manifest& m) {
  const bool snapshot = sources.db_snapshot.has_value();
  // The filter is told about the snapshot because the snapshot itself is stored in the same data
  // folder, as tivra-offline.db.
  const WalkFilter data_filter = [snapshot](const path& rel) { return data_entry_filter(rel, snapshot); };
  if (Status s = append_tree(m.files, request.data_dir, staging / "data", data_filter, staging); !s) return s;
  if (snapshot) {
    auto e = copy_file_hashed(*sources.db_snapshot, staging / "data" / "tivra-offline.db", staging);
    if (!e) return e.error();
    m.files.push_back(std::move(*e));
  }
  // Must follow the snapshot copy, or the snapshot's entry would not be in m.files yet.
  m.db = database_record(m.files, snapshot);
  if (sources.webview_dir)
    if (Status s = append_tree(m.files, *sources.webview_dir, staging / "webview", cache_path_filter, staging); !s)
      return s;
  if (sources.install_dir)
    if (Status s = append_tree(m.files, *sources.install_dir, staging / "install", accept_all, staging); !s) return s;
  // Set whether or not an installer was copied, so a manifest with a Missing installer still
  // carries its URL.
  m.installer.url = installer_url(request.releases_base, request.version);
  if (sources.installer) {
    const path& from = sources.installer->path;
    // A path ending in a separator has no file name; the copy is then called installer.
    const path name = from.has_filename() ? from.filename() : path("installer");
    auto e = copy_file_hashed(from, staging / "installer" / name, staging);
    if (!e) return e.error();
    m.installer.source = sources.installer->source;
    // The path and hash are copied out before the entry is moved into m.files below.
    m.installer.path = e->path;
    m.installer.sha256 = e->sha256;
    m.files.push_back(std::move(*e));
  } else {
    m.installer.source = InstallerSource::Missing;
  }
  return {};
}

// Uses the steady clock, so a change of the wall clock cannot distort the duration; part
// milliseconds are dropped.
std::uint64_t whole_ms_since(std::chrono::steady_clock::time_point start) {
  const auto d = std::chrono::steady_clock::now() - start;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

}  // namespace

fs::SysError volume_free_space(const path& folder, std::uint64_t& bytes) {
  return fs::SysError{fs::free_space(folder, bytes), {}};
}

// Version 1.2.3 gives base + /pos/1.2.3/Tivra_1.2.3_x64-setup.exe. The base should not end in a
// slash, as one is added here.
std::string installer_url(const std::string& base, const std::string& version) {
  return base + "/pos/" + version + "/Tivra_" + version + "_x64-setup.exe";
}

Expected<Manifest> write_backup(const BackupRequest& request, const BackupSources& sources) {
  const auto start = std::chrono::steady_clock::now();
  auto total = estimate(request, sources);
  if (!total) return total.error();
  const path store = backups_dir(request.data_dir);
  // Created before the space check because the query below is made on this very folder.
  if (int rc = create_dir_all_owned(store)) return BackupError::file("creating the backups folder", rc);
  std::uint64_t free = 0;
  if (fs::SysError e = request.free_space(store, free); e.code != 0)
    return BackupError::file("reading the free space", e);
  // A margin of one fifth; saturates rather than wraps on absurd totals.
  const std::uint64_t margin = *total / 5;
  // A total of 1000 bytes needs 1200, and exactly 1200 free is enough.
  const std::uint64_t needed = *total > UINT64_MAX - margin ? UINT64_MAX : *total + margin;
  if (needed > free) return BackupError::not_enough_space(needed, free);

  const path staging = incoming_dir(request.data_dir, request.version);
  // Leftovers of an unfinished run for this version must go first, or they would end up in the
  // backup without being listed in its manifest.
  if (Status s = remove_dir_if_present(staging); !s) return s.error();
  if (int rc = create_dir_all_owned(staging)) return BackupError::file("creating " + path_text(staging), rc);

  Manifest m;
  m.schema = 1;
  m.version = request.version;
  m.reason = request.reason;
  m.platform = "windows";
  if (sources.install_dir) m.installDir = path_text(*sources.install_dir);
  if (Status s = copy_sources(request, sources, staging, m); !s) return s.error();
  // Stamped after the copying, so createdAt is when the copies were complete; the duration
  // includes the size estimate but not the manifest write or the move.
  m.createdAt = utc_now();
  m.durationMs = whole_ms_since(start);
  if (Status s = write_manifest(staging, m); !s) return s.error();
  // The manifest is already in staging by now, so a folder moved to the final name carries one.
  const path final_dir = backup_dir(request.data_dir, request.version);
  if (Status s = move_backup_into_place(staging, final_dir, replaced_dir(request.data_dir, request.version)); !s)
    return s.error();
  // Reached only once the new backup is in place, so a failed run does not prune the older ones.
  prune_other_backups(store, final_dir);
  return m;
}

}  // namespace tivra::backup
