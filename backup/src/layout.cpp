/*
 * Computes the paths kept under a data folder and does the renames and removals that maintain the
 * backup store. The path functions only build names and do not touch the disk; versions pass
 * through sanitize_version, so the final, staging and set-aside folders of one version match. A
 * new backup goes from its staging folder to its final name in move_backup_into_place. Run
 * prune_other_backups only after that, since it goes for every other entry of the store, staging
 * and set-aside folders included.
 */
#include "backup/src/layout.h"

#include <cerrno>
#include <charconv>
#include <cstdint>

#include "backup/src/primitives.h"
#include "core/utf8.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace tivra::backup {

// Replacing '/' and '\' keeps the result a single path component. "v1.2/β" gives "v1.2__": the
// slash and the two-byte letter each become one '_'. Different versions can share a name ("1/2"
// and "1 2" both give "1_2"), so the version cannot be read back from it.
std::string sanitize_version(std::string_view version) {
  std::string out;
  std::size_t i = 0;
  while (i < version.size()) {
    const unsigned char c = static_cast<unsigned char>(version[i]);
    if (c < 0x80) {
      const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '-' || c == '.';
      out += keep ? static_cast<char>(c) : '_';
      ++i;
      continue;
    }
    // One '_' per character, however many bytes it takes; a stray byte
    // counts as one character.
    const std::size_t n = utf8::sequence_length(version.substr(i));
    out += '_';
    i += n == 0 ? 1 : n;
  }
  // A name of only dots could mean the current or parent folder, so outer dots are cut: "..1.0."
  // gives "1.0". An empty or all-dots string has no first character to keep and becomes "unknown".
  const auto first = out.find_first_not_of('.');
  if (first == std::string::npos) return "unknown";
  const auto last = out.find_last_not_of('.');
  return out.substr(first, last - first + 1);
}

path recovery_dir(const path& data_dir) { return data_dir / "recovery"; }
path backups_dir(const path& data_dir) { return data_dir / "backups"; }

path backup_dir(const path& data_dir, std::string_view version) {
  return backups_dir(data_dir) / sanitize_version(version);
}

// list_backups passes over this prefix, so a staging folder still being filled is not taken for a
// backup.
path incoming_dir(const path& data_dir, std::string_view version) {
  return backups_dir(data_dir) / (".incoming-" + sanitize_version(version));
}

// list_backups accepts this prefix, unlike the staging one, so an earlier backup stays findable if
// a replacement stops between its two renames.
path replaced_dir(const path& data_dir, std::string_view version) {
  return backups_dir(data_dir) / (".replaced-" + sanitize_version(version));
}

path installers_dir(const path& data_dir) { return recovery_dir(data_dir) / "installers"; }

path cached_signature_path(const path& installer) {
  path signature = installer;
  signature += ".minisig";
  return signature;
}

path installer_cache_path(const path& data_dir, std::string_view version) {
  return installers_dir(data_dir) / ("Tivra_" + sanitize_version(version) + "_x64-setup.exe");
}

path skip_version_path(const path& data_dir) { return recovery_dir(data_dir) / "skip-version.json"; }

path last_revert_dir(const path& data_dir) { return recovery_dir(data_dir) / "last-revert"; }

path last_revert_sibling(const path& webview_dir) {
  path dir = webview_dir;
  // A trailing separator leaves the filename empty. Without this step "a/web/" would give
  // ".last-revert" inside the webview folder instead of "a/web.last-revert" beside it.
  if (!dir.has_filename()) dir = dir.parent_path();
  path name = dir.filename();
  name += ".last-revert";
  return dir.parent_path() / name;
}

std::vector<path> last_revert_places(const path& data_dir, const std::optional<path>& webview_dir) {
  std::vector<path> places{last_revert_dir(data_dir)};
  if (webview_dir) places.push_back(last_revert_sibling(*webview_dir));
  return places;
}

// Empty segments are skipped, so a leading '/' cannot make the result absolute. In "a//b" the
// segments are [0,1), [2,2) and [3,4); the middle one is dropped, and start becomes 5, past the
// size of 4, which ends the loop.
path join_manifest_path(const path& folder, std::string_view manifest_path) {
  path out = folder;
  std::size_t start = 0;
  while (start <= manifest_path.size()) {
    const std::size_t end = std::min(manifest_path.find('/', start), manifest_path.size());
    if (end > start) out /= platform::path_from_utf8(manifest_path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

path join_owned(const path& p, std::string component) { return p / std::move(component); }

// An empty relative path has no first component and is kept. Names are compared exactly, including
// case.
bool data_entry_filter(const path& relative, bool snapshot) {
  const auto first = relative.begin();
  const std::string head = first == relative.end() ? std::string() : first->string();
  if (head == "recovery" || head == "backups") return false;
  // Only a path of one component counts as the top level: with `snapshot` set, "tivra-offline.db"
  // is left out but "old/tivra-offline.db" is kept.
  if (snapshot && std::distance(relative.begin(), relative.end()) == 1) {
    for (const char* name : database_file_names)
      if (head == name) return false;
  }
  return true;
}

// Looks at every component, so the cache folder itself is skipped too, at any depth:
// "Default/Cache/f1" is left out, "Default/Cached/f1" is kept.
bool cache_path_filter(const path& relative) {
  for (const auto& component : relative) {
    const std::string name = component.string();
    for (const char* cache : cache_folder_names)
      if (name == cache) return false;
  }
  return true;
}

// After success the earlier backup stays under its set-aside name; removing it is left to the
// caller.
Status move_backup_into_place(const path& staging, const path& final_dir, const path& set_aside) {
  fs::FileFacts st;
  const bool earlier = fs::lstat(final_dir, st) == 0;
  path aside = set_aside;
  if (earlier) {
    // If a leftover at the set-aside name cannot be removed, the process id is appended to get
    // another name, such as ".replaced-1.0-412", instead of giving up.
    if (!remove_dir_if_present(aside)) aside += "-" + std::to_string(platform::current_process_id());
    const fs::SysError e = rename_with_retry(final_dir, aside);
    if (e.code != 0) return BackupError::file("setting the earlier backup of this version aside", e);
  }
  const fs::SysError e = rename_with_retry(staging, final_dir);
  if (e.code != 0) {
    // The result of putting the earlier backup back is ignored, so that the caller gets the error
    // of the move that failed.
    if (earlier) (void)rename_with_retry(aside, final_dir);
    return BackupError::file("moving the backup into " + path_text(final_dir), e);
  }
  return {};
}

// `keep` must be spelled as `store` joined with the entry's name: the comparison is on the path's
// text, so another spelling of the same folder would not match and the folder would be removed.
void prune_other_backups(const path& store, const path& keep) {
  std::vector<fs::DirEntry> entries;
  if (fs::list_dir(store, entries) != 0) return;
  for (const auto& entry : entries) {
    const path p = store / platform::path_from_utf8(entry.name);
    if (p == keep) continue;
    if (entry.kind == fs::EntryKind::dir) {
      // The manifest goes first, so a removal that stops half-way leaves a
      // folder the listing ignores.
      (void)fs::remove_file(p / "manifest.json");
      (void)remove_dir_if_present(p);
    } else {
      (void)fs::remove_file(p);
    }
  }
}

// from_chars does not accept a leading '+', hence its removal first. "+17" passes; "", "+" and
// "1a" do not, nor does 18446744073709551616, which is one too large for 64 bits.
bool is_sweep_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  std::uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

Status sweep_stale_entries(const path& data_dir, const std::optional<path>& webview_dir) {
  Status first;  // the first failure; the sweep goes on past it
  for (const path& target : last_revert_places(data_dir, webview_dir)) {
    if (!target.has_parent_path() || !target.has_filename()) continue;
    const std::string name = target.filename().string();
    std::vector<fs::DirEntry> entries;
    if (fs::list_dir(target.parent_path(), entries) != 0) continue;
    std::vector<path> collected;
    for (const auto& entry : entries) {
      const std::string_view n = entry.name;
      // For the name "last-revert" (11 characters), "last-revert-17" is collected. "last-revert-"
      // has no digits and "last-revert-old" is not a number, so both are left alone.
      const bool numbered = n.size() > name.size() + 1 && n.substr(0, name.size()) == name && n[name.size()] == '-' &&
                            is_sweep_number(n.substr(name.size() + 1));
      if (n == name || numbered) collected.push_back(target.parent_path() / platform::path_from_utf8(entry.name));
    }
    for (const path& p : collected) {
      Status s = remove_dir_if_present(p);
      // `first` starts as success and takes a failure only while it is still success, so later
      // failures do not replace it.
      if (!s && first) first = std::move(s);
    }
  }
  return first;
}

}  // namespace tivra::backup
