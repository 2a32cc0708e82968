/*
 * Wraps the low-level file calls for the rest of the library, adding retries, recursive removal
 * and creation, and readable errors. The low-level calls answer 0 or an errno code; functions
 * returning Status add the step that failed, the others pass the code on. Retries pause between
 * attempts until a deadline, so these calls can block the calling thread.
 */
#include "backup/src/primitives.h"

#include <cerrno>
#include <thread>
#include <vector>

#include "core/utf8.h"
#include "platform/paths.h"

namespace tivra::backup {

// These codes can mean that another program holds the file for a moment; others, such as ENOENT,
// would not change by waiting.
bool is_retryable_fs_error(const fs::SysError& e) {
  return e.code == EACCES || e.code == EPERM || e.code == EBUSY || e.code == ETXTBSY;
}

void pause_for(std::chrono::steady_clock::duration d) { std::this_thread::sleep_for(d); }

// The deadline is checked after an attempt, so there is at least one even if it has already
// passed. `attempt` may run many times and must be repeatable.
fs::SysError retry_fs(const std::function<int()>& attempt, Deadline deadline) {
  for (;;) {
    const int rc = attempt();
    if (rc == 0) return {};
    fs::SysError e{rc, {}};
    if (!is_retryable_fs_error(e) || !before(deadline)) return e;
    pause_for(retry_pause);
  }
}

fs::SysError rename_with_retry(const std::filesystem::path& from, const std::filesystem::path& to,
                               std::chrono::steady_clock::duration window) {
  const Deadline deadline = deadline_after(window);
  for (;;) {
    const int rc = fs::rename(from, to);
    if (rc == 0) break;
    // Narrower than is_retryable_fs_error: EBUSY and ETXTBSY are returned at once.
    if ((rc != EACCES && rc != EPERM) || !before(deadline)) return fs::SysError{rc, {}};
    pause_for(retry_pause);
  }
  // The rename is done; a folder flush that fails costs durability only.
  (void)fs::sync_dir(to.has_parent_path() ? to.parent_path() : ".");
  return {};
}

namespace {

// Removes what is at `path` (lstat'd as `kind`), depth first.
int remove_tree(const std::filesystem::path& path, fs::EntryKind kind) {
  // Anything but a folder is removed as a single entry, so a symbolic link passed as the top path
  // goes without its target being entered.
  if (kind != fs::EntryKind::dir) return fs::remove_file(path);
  std::vector<fs::DirEntry> entries;
  if (int rc = fs::list_dir(path, entries)) return rc;
  for (const auto& entry : entries) {
    const int rc = remove_tree(path / platform::path_from_utf8(entry.name), entry.kind);
    // An entry that vanished after the listing is already gone, which is the aim. Any other error
    // stops the walk and leaves the rest in place.
    if (rc != 0 && rc != ENOENT) return rc;
  }
  return fs::remove_dir(path);
}

}  // namespace

Status remove_dir_if_present(const std::filesystem::path& dir) {
  fs::FileFacts st;
  // lstat looks at the entry itself, so a link to a folder is not taken for the folder.
  int rc = fs::lstat(dir, st);
  if (rc == 0) {
    const auto kind = st.kind == fs::EntryKind::dir ? fs::EntryKind::dir : fs::EntryKind::other;
    rc = remove_tree(dir, kind);
  }
  if (rc == 0 || rc == ENOENT) return {};
  return BackupError::file("removing " + path_text(dir), rc);
}

// Success means the contents were flushed. After a failure the file may remain, empty or partly
// written.
Status write_file_synced(const std::filesystem::path& path, std::string_view bytes) {
  platform::UniqueFd fd;
  if (int rc = fs::open_write(path, fd)) return BackupError::file("creating " + path_text(path), rc);
  if (int rc = fs::write_all(fd.get(), bytes.data(), bytes.size()))
    return BackupError::file("writing " + path_text(path), rc);
  if (int rc = fs::sync(fd.get())) return BackupError::file("flushing " + path_text(path), rc);
  return {};
}

// On failure `out` may hold the bytes read before the error, so use it only when the code is 0.
fs::SysError read_bytes(const std::filesystem::path& path, std::string& out) {
  out.clear();
  platform::UniqueFd fd;
  if (int rc = fs::open_read(path, fd)) return {rc, {}};
  char buffer[64 * 1024];
  for (;;) {
    std::size_t got = 0;
    if (int rc = fs::read(fd.get(), buffer, sizeof buffer, got)) return {rc, {}};
    if (got == 0) break;
    out.append(buffer, got);
  }
  return {};
}

// A read error takes precedence over the UTF-8 check. With EILSEQ, `out` still holds the invalid
// bytes.
fs::SysError read_text_owned(const std::filesystem::path& path, std::string& out) {
  fs::SysError e = read_bytes(path, out);
  if (e.code == 0 && !utf8::is_valid(out)) return {EILSEQ, "stream did not contain valid UTF-8"};
  return e;
}

int remove_file_owned(const std::filesystem::path& path) { return fs::remove_file(path); }

int create_dir_all_owned(const std::filesystem::path& dir) {
  if (dir.empty()) return 0;
  fs::FileFacts st;
  if (fs::stat(dir, st) == 0) return st.kind == fs::EntryKind::dir ? 0 : ENOTDIR;
  const auto parent = dir.parent_path();
  // The parent of a root is the root itself, so the comparison stops the recursion there.
  if (!parent.empty() && parent != dir) {
    if (int rc = create_dir_all_owned(parent)) return rc;
  }
  const int rc = fs::make_dir(dir);
  // Another process may have created the folder since the stat. "a/b/" also gets here: its parent
  // "a/b" is created first, and then the path itself already exists.
  if (rc == EEXIST) return 0;
  return rc;
}

std::string path_text(const std::filesystem::path& p) { return p.string(); }

}  // namespace tivra::backup
