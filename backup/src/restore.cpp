/*
 * Puts a saved backup back over the live folders in stages, recording each finished stage in a
 * journal marker before the next one starts. restore_backup drives the work: begin_restore writes
 * the marker, move_aside empties the live folders, copy_back fills them from the manifest and
 * verify_restored hashes the result. The stages after the marker share one list of parts, so the
 * data and web view folders take the same path apart from a few name checks. restore_status reads
 * the same marker to tell whether a restore is still open.
 */
#include "backup/src/restore.h"

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>

#include "backup/src/copy.h"
#include "backup/src/journal.h"
#include "backup/src/layout.h"
#include "backup/src/primitives.h"
#include "backup/src/state_file.h"
#include "platform/paths.h"

namespace tivra::backup {
namespace {

using std::filesystem::path;

bool is_cache_name(const std::string& name) {
  return std::find(cache_folder_names.begin(), cache_folder_names.end(), name) != cache_folder_names.end();
}

// lstat reads the entry itself, so a link whose target is gone still counts as present.
bool exists_no_follow(const path& p) {
  fs::FileFacts st;
  return fs::lstat(p, st) == 0;
}

// The manifest entries that belong to a part, as (manifest path, path below
// the part). For the data part, entries that would land in the store or the
// recovery folder are left out: nothing a manifest says may replace the
// journal or a backup, also where a "." segment hides the folder's name.
std::vector<std::pair<const FileEntry*, std::string>> part_files(const Manifest& m, const RestorePart& part) {
  // The pointers go into m.files, so the result may be used only while the manifest lives and its
  // list is unchanged.
  std::vector<std::pair<const FileEntry*, std::string>> out;
  // The slash keeps longer names out: for the part "data", "data/a.db" gives "a.db", while
  // "database/a.db" is passed over.
  const std::string prefix = part.name + "/";
  for (const FileEntry& e : m.files) {
    if (!e.path.starts_with(prefix)) continue;
    std::string rest = e.path.substr(prefix.size());
    if (part.name == "data" && !data_entry_filter(join_manifest_path({}, rest).lexically_normal(), false)) continue;
    out.emplace_back(&e, std::move(rest));
  }
  return out;
}

// Starts the journal of a new restore under state.lock. The places where an
// earlier restore set the live files aside are renamed out of the way first
// (numbered with the state's sequence), so this restore's move aside never
// mixes with, or deletes, what an earlier one kept for a revert.
Status begin_restore(const path& data_dir, const SavedBackup& backup, const std::optional<path>& webview_dir,
                     const std::optional<std::string>& by, Marker& marker) {
  // The change has no return value, so a failure inside it is carried out through inner.
  // update_state still stores the state with its raised sequence in that case.
  Status inner;
  auto change = [&](UpdateState& state) {
    const std::uint64_t seq = state.seq;
    for (const path& place : last_revert_places(data_dir, webview_dir)) {
      std::vector<fs::DirEntry> entries;
      if (int rc = fs::list_dir(place, entries)) {
        if (rc == ENOENT) continue;
        inner = BackupError::file("reading the earlier " + path_text(place), rc);
        return;
      }
      // An empty place holds nothing to keep and can stay, because move_aside accepts a folder
      // that already exists.
      if (entries.empty()) continue;
      path numbered = place;
      // The sequence was raised just before this change ran: at 8 the folder gets the suffix "-8",
      // and an earlier "-5" stays untouched.
      numbered += fmt::format("-{}", seq);
      const fs::SysError e = retry_fs([&] { return fs::rename(place, numbered); }, deadline_after(retry_window));
      if (e.code != 0) {
        inner = BackupError::file("setting the earlier " + path_text(place) + " aside", e);
        return;
      }
    }
    // Written only once the earlier places are out of the way. From Started on, a repeated call
    // goes straight to move_aside, which takes whatever lies in the aside folders as this
    // restore's own.
    marker = Marker{backup.manifest.version, RestorePhase::Started, seq, utc_now(), by};
    inner = write_marker(data_dir, marker);
  };
  if (Status s = update_state(data_dir, change); !s) return s;
  return inner;
}

// Moves the entries one rename at a time. After an interruption, those already moved no longer
// appear in the live listing, so a second run takes up the rest.
Status move_aside(const std::vector<RestorePart>& parts) {
  for (const RestorePart& part : parts)
    if (part.name == "webview")
      if (Status s = remove_cache_folders(part.live); !s) return s;
  for (const RestorePart& part : parts) {
    if (int rc = create_dir_all_owned(part.aside)) return BackupError::file("creating " + path_text(part.aside), rc);
    auto names = list_part_entries(part);
    if (!names) return names.error();
    for (const std::string& text : *names) {
      const path name = platform::path_from_utf8(text);
      // This can happen when something creates an entry again after it was moved. A rename could
      // then replace the copy kept aside, so the restore stops instead.
      if (exists_no_follow(part.aside / name))
        return BackupError::failed(fmt::format("{} is both in place and aside; nothing more is moved", text));
      const path live = part.live / name;
      const fs::SysError e =
          retry_fs([&] { return fs::rename(live, part.aside / name); }, deadline_after(retry_window));
      if (e.code != 0) return BackupError::file("moving " + path_text(live) + " aside", e);
    }
    (void)fs::sync_dir(part.aside);
  }
  return {};
}

// Clears what an interrupted copy_back left behind. It deletes for good, so it must run only after
// move_aside has finished for the part.
Status empty_live(const RestorePart& part) {
  auto names = list_part_entries(part);
  if (!names) return names.error();
  for (const std::string& name : *names) {
    const path entry = part.live / platform::path_from_utf8(name);
    fs::FileFacts st;
    if (int rc = fs::lstat(entry, st)) return BackupError::file("reading " + path_text(entry), rc);
    if (st.kind == fs::EntryKind::dir) {
      if (Status s = remove_dir_if_present(entry); !s) return s;
      continue;
    }
    const fs::SysError e = retry_fs([&] { return fs::remove_file(entry); }, deadline_after(retry_window));
    // An entry that vanished between the listing and the removal counts as removed.
    if (e.code != 0 && e.code != ENOENT) return BackupError::file("removing " + path_text(entry), e);
  }
  return {};
}

// Brings back only the files the manifest lists (and verify_backup checked),
// so nothing unverified that sits in the backup folder reaches the live
// folders.
Status copy_back(const SavedBackup& backup, const std::vector<RestorePart>& parts) {
  for (const RestorePart& part : parts) {
    if (Status s = empty_live(part); !s) return s;
    for (const auto& [entry, rest] : part_files(backup.manifest, part)) {
      // The path is manifest text, so it is resolved against the backup folder and refused if it
      // leads out, before anything is copied.
      const auto source = inside_backup(backup.dir, entry->path);
      if (!source)
        return BackupError::damaged(backup.manifest.version, fmt::format("{} points outside the backup", entry->path));
      auto copied = copy_file_hashed(*source, join_manifest_path(part.live, rest), part.live);
      if (!copied) return copied.error();
    }
  }
  return {};
}

// When the write fails the caller must stop, because the marker in memory is then ahead of the one
// on disk.
Status advance(const path& data_dir, Marker& marker, RestorePhase phase) {
  marker.phase = phase;
  return write_marker(data_dir, marker);
}

}  // namespace

// Without a web view folder the list holds the data part alone, and the manifest's "webview/"
// entries are not restored. The marker does not record the folders, so a resumed call has to pass
// the same ones.
std::vector<RestorePart> restore_parts(const path& data_dir, const std::optional<path>& webview_dir) {
  std::vector<RestorePart> parts{{"data", data_dir, last_revert_dir(data_dir) / "data"}};
  if (webview_dir) parts.push_back({"webview", *webview_dir, last_revert_sibling(*webview_dir)});
  return parts;
}

Expected<std::vector<std::string>> list_part_entries(const RestorePart& part) {
  std::vector<fs::DirEntry> entries;
  if (int rc = fs::list_dir(part.live, entries)) {
    // A live folder that does not exist is an empty part: there is nothing to move or clear.
    if (rc == ENOENT) return std::vector<std::string>{};
    return BackupError::file("listing " + path_text(part.live), rc);
  }
  // Names are kept as the system gives them, so an entry whose name is no
  // valid text can still be moved.
  std::vector<std::string> names;
  for (auto& e : entries) {
    if (part.name == "data" && (e.name == "backups" || e.name == "recovery")) continue;
    names.push_back(std::move(e.name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

Status remove_cache_folders(const path& folder) {
  std::vector<fs::DirEntry> entries;
  if (int rc = fs::list_dir(folder, entries)) {
    if (rc == ENOENT) return {};
    return BackupError::file("listing " + path_text(folder), rc);
  }
  for (const auto& e : entries) {
    if (e.kind != fs::EntryKind::dir) continue;
    const path child = folder / platform::path_from_utf8(e.name);
    // A folder with a cache name goes as a whole; any other is searched further down.
    Status s = is_cache_name(e.name) ? remove_dir_if_present(child) : remove_cache_folders(child);
    if (!s) return s;
  }
  return {};
}

// Reads the live files again and compares size and SHA-256 with the manifest; extra files are not
// noticed. After a failure the phase is still AsideDone, so the next call empties the live folders
// and copies again.
Status verify_restored(const SavedBackup& backup, const std::vector<RestorePart>& parts) {
  for (const RestorePart& part : parts) {
    for (const auto& [entry, rest] : part_files(backup.manifest, part)) {
      const path live = join_manifest_path(part.live, rest);
      auto hash = hash_file(live);
      if (!hash || hash->size != entry->size || hash->sha256 != entry->sha256)
        return BackupError::failed(fmt::format("{} did not come back as the backup holds it", path_text(live)));
    }
  }
  return {};
}

Status restore_backup(const path& data_dir, const SavedBackup& backup, const std::optional<path>& webview_dir,
                      const std::optional<std::string>& by) {
  // Comes before any move, so a backup that fails the check leaves the live folders as they are.
  if (Status s = verify_backup(backup); !s) return s;
  const MarkerRead read = read_marker(data_dir);
  Marker marker;
  switch (read.kind) {
    case MarkerRead::Kind::marker:
      if (read.marker.version != backup.manifest.version)
        return BackupError::failed(fmt::format("a restore to {} is in progress; this backup is {}", read.marker.version,
                                               backup.manifest.version));
      marker = read.marker;
      break;
    case MarkerRead::Kind::unreadable:
      return BackupError::file("reading the restore marker", read.sys);
    case MarkerRead::Kind::none:
    // A damaged marker cannot tell how far its restore came, so the work starts over, and
    // begin_restore first renames what was set aside.
    case MarkerRead::Kind::damaged:
      if (Status s = begin_restore(data_dir, backup, webview_dir, by, marker); !s) return s;
      break;
  }
  const auto parts = restore_parts(data_dir, webview_dir);
  // advance updates the marker in memory too, so a new restore runs through both blocks. One
  // resumed at AsideDone skips the move, and one at DataDone does nothing more.
  if (marker.phase == RestorePhase::Started) {
    if (Status s = move_aside(parts); !s) return s;
    if (Status s = advance(data_dir, marker, RestorePhase::AsideDone); !s) return s;
  }
  if (marker.phase == RestorePhase::AsideDone) {
    if (Status s = copy_back(backup, parts); !s) return s;
    if (Status s = verify_restored(backup, parts); !s) return s;
    if (Status s = advance(data_dir, marker, RestorePhase::DataDone); !s) return s;
  }
  // The marker stays at DataDone, so restore_status keeps answering unfinished until the marker is
  // cleared.
  return {};
}

Expected<RestoreStatus> restore_status(const path& data_dir) {
  const MarkerRead read = read_marker(data_dir);
  switch (read.kind) {
    case MarkerRead::Kind::none:
      return RestoreStatus::none;
    case MarkerRead::Kind::damaged:
    case MarkerRead::Kind::unreadable:
      return RestoreStatus::damaged;
    case MarkerRead::Kind::marker:
      break;
  }
  const UpdateState state = read_state(data_dir);
  // A pending update numbered after the marker makes the marker obsolete. With the marker at 7, an
  // update recorded later gets at least 8 and clears it; a restore begun while update 8 is pending
  // gets at least 9 and stays unfinished.
  if (state.pending && state.pending->seq > read.marker.seq) {
    if (Status s = clear_restore_marker(data_dir); !s) return s.error();
    return RestoreStatus::none;
  }
  return RestoreStatus::unfinished;
}

}  // namespace tivra::backup
