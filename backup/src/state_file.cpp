/*
 * Reads and changes the update state on disk. Every change goes through update_state, which takes
 * state.lock, reads the current document, raises its sequence, applies the caller's function and
 * replaces the file by a rename. The setters are small functions handed to that transaction. The
 * readers take no lock and read once; they rely on the rename to see a whole document. The
 * sequence is shared with the restore marker, which lets restore_status tell which of the two came
 * later.
 */
#include "backup/src/state_file.h"

#include <atomic>
#include <cerrno>

#include "backup/src/journal.h"
#include "backup/src/layout.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace tivra::backup {
namespace {

using std::chrono::steady_clock;

// Kept as ticks in an atomic so that one thread can set it while others read it. A wait already
// under way keeps the deadline it started with.
std::atomic<steady_clock::rep> lock_wait_ticks{
    std::chrono::duration_cast<steady_clock::duration>(std::chrono::seconds(10)).count()};

constexpr milliseconds lock_poll{5};
constexpr milliseconds busy_read_pause{50};
// Matters only when the lock wait is set above an hour; with the default of ten seconds the
// transaction's own deadline comes first.
constexpr std::chrono::seconds read_bound_window{3600};

enum class ReadKind { absent, busy, damaged, document };

struct StateRead {
  ReadKind kind = ReadKind::absent;
  UpdateState state;
  fs::SysError error;
  std::string reason;  // the reader's, when damaged
};

StateRead read_once(const std::filesystem::path& file) {
  std::string bytes;
  const fs::SysError e = read_bytes(file, bytes);
  // ENOTDIR means that a part of the path above the file is no folder, so the file cannot exist
  // either.
  if (e.code == ENOENT || e.code == ENOTDIR) return {ReadKind::absent, {}, {}};
  // Every other read error counts as busy, not only a lock: the file may hold a good state, so it
  // must not be taken for absent and overwritten.
  if (e.code != 0) return {ReadKind::busy, {}, e};
  auto parsed = parse_state_file(bytes);
  if (!parsed.state) return {ReadKind::damaged, {}, {}, std::move(parsed.error)};
  return {ReadKind::document, std::move(*parsed.state), {}};
}

// One more than the larger number: 4 and 7 give 8. At the maximum it stays there, because wrapping
// to 0 would put new journals before old ones.
std::uint64_t saturating_next(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t top = std::max(a, b);
  return top == UINT64_MAX ? top : top + 1;
}

// One change of the update state, made while holding state.lock. A state
// file that is there but cannot be read yet is read again until the bound; a
// damaged one is set aside under a dated name rather than lost. The sequence
// moves past the state's and the restore marker's, so every journal is
// numbered after each earlier one. The new state goes to a sibling and is
// renamed into place, so a crash leaves the old state or the new, never half.
Status change_under_lock(const std::filesystem::path& data_dir, const std::filesystem::path& dir, Deadline deadline,
                         const StateChange& change) {
  // Done under the lock, when no other transaction can be in the middle of writing its temp file.
  sweep_temp_files(dir);
  const auto file = dir / "state.json";
  // The deadline began before the wait for the lock, so time spent waiting there is taken off the
  // time left for reading and renaming.
  const Deadline read_bound = std::min(deadline, deadline_after(read_bound_window));
  StateRead read = read_once(file);
  while (read.kind == ReadKind::busy) {
    if (!before(read_bound)) return BackupError::file("reading the update state, which is there", read.error);
    pause_for(busy_read_pause);
    read = read_once(file);
  }
  UpdateState state = read.kind == ReadKind::document ? std::move(read.state) : UpdateState{};
  if (read.kind == ReadKind::damaged) {
    const auto aside = dir / ("state.json.damaged-" + format_compact_millis(utc_now()));
    // If the damaged file cannot be moved, the change fails here and the file is not overwritten.
    const fs::SysError e = retry_fs([&] { return fs::rename(file, aside); }, deadline);
    if (e.code != 0) return BackupError::file("setting a damaged update state aside", e);
  }
  // Taking the marker into account keeps the numbering going when the state is lost or behind: an
  // empty state with a marker at 12 continues at 13. It comes before the change so that the change
  // can store the new number in its records.
  state.seq = saturating_next(state.seq, marker_seq(data_dir));
  change(state);
  state.schema = 1;
  // The name fits the pattern of sweep_temp_files, so a file left by a crash is removed by the
  // next change.
  const auto temp = dir / ("state.json." + std::to_string(platform::current_process_id()) + ".tmp");
  if (Status s = write_file_synced(temp, write_state_json(state)); !s) return s;
  const fs::SysError e = retry_fs([&] { return fs::rename(temp, file); }, deadline);
  if (e.code != 0) {
    (void)fs::remove_file(temp);
    return BackupError::file("writing the update state", e);
  }
  (void)fs::sync_dir(dir);
  return {};
}

}  // namespace

void set_state_lock_wait(steady_clock::duration wait) { lock_wait_ticks = wait.count(); }

steady_clock::duration state_lock_wait() { return steady_clock::duration(lock_wait_ticks.load()); }

std::filesystem::path state_file_path(const std::filesystem::path& data_dir) {
  return recovery_dir(data_dir) / "state.json";
}

Deadline state_lock_deadline() { return deadline_after(state_lock_wait()); }

Expected<StateLock> lock_state_file(const std::filesystem::path& recovery_dir, Deadline deadline) {
  platform::UniqueFd fd;
  if (int rc = fs::open_lock_file(recovery_dir / "state.lock", fd))
    return BackupError::file("opening the update state lock", rc);
  // The lock object owns the descriptor before the first try, so the error returns below release
  // it too.
  StateLock lock(std::move(fd));
  for (;;) {
    bool held_elsewhere = false;
    // Tried before the deadline is looked at, so a call whose deadline has passed still gets one
    // attempt.
    if (int rc = fs::try_lock(lock.fd(), held_elsewhere)) return BackupError::file("locking the update state", rc);
    if (!held_elsewhere) return lock;
    if (!before(deadline))
      return BackupError::file("waiting for the update state",
                               fs::SysError{ETIMEDOUT, "another program kept it locked"});
    pause_for(lock_poll);
  }
}

// Clean-up at best effort: a folder that cannot be listed or a file that cannot be removed is
// passed over.
void sweep_temp_files(const std::filesystem::path& recovery_dir) {
  std::vector<fs::DirEntry> entries;
  if (fs::list_dir(recovery_dir, entries) != 0) return;
  constexpr std::string_view prefix = "state.json.", suffix = ".tmp";
  for (const auto& entry : entries) {
    const std::string_view n = entry.name;
    // The length test keeps the prefix and suffix from sharing a dot: "state.json.tmp" has 14
    // characters, the two together 15, so it is left alone. Names such as "state.json.damaged-..."
    // lack the suffix and stay.
    if (n.size() >= prefix.size() + suffix.size() && n.starts_with(prefix) && n.ends_with(suffix))
      (void)fs::remove_file(recovery_dir / platform::path_from_utf8(entry.name));
  }
}

// A missing, damaged or unreadable marker counts as 0, which leaves the state's own number to
// decide.
std::uint64_t marker_seq(const std::filesystem::path& data_dir) {
  const MarkerRead read = read_marker(data_dir);
  return read.kind == MarkerRead::Kind::marker ? read.marker.seq : 0;
}

Status update_state(const std::filesystem::path& data_dir, const StateChange& change) {
  const auto dir = recovery_dir(data_dir);
  // Has to come first, because the lock file lives in this folder.
  if (int rc = create_dir_all_owned(dir)) return BackupError::file("creating the recovery folder", rc);
  const Deadline deadline = state_lock_deadline();
  auto lock = lock_state_file(dir, deadline);
  if (!lock) return lock.error();
  return change_under_lock(data_dir, dir, deadline, change);
}

Status state_set_pending(const std::filesystem::path& data_dir, std::string_view from, std::string_view target) {
  // Taken before the wait for the lock, so startedAt is the time of the call.
  const UtcTime now = utc_now();
  return update_state(data_dir, [&](UpdateState& s) {
    // Replaces an earlier pending record entirely, with attempts back at 0 and no hand-over token.
    // s.seq is already the raised number.
    s.pending = Pending{std::string(from), std::string(target), 0, now, s.seq};
  });
}

Status state_set_last_backup(const std::filesystem::path& data_dir, const BackupReport& report) {
  return update_state(data_dir, [&](UpdateState& s) { s.lastBackup = report; });
}

Status state_clear_pending(const std::filesystem::path& data_dir) {
  return update_state(data_dir, [](UpdateState& s) { s.pending.reset(); });
}

Status state_set_revert(const std::filesystem::path& data_dir, const RevertRecord& revert) {
  return update_state(data_dir, [&](UpdateState& s) { s.revert = revert; });
}

Status state_set_outcome(const std::filesystem::path& data_dir, const Outcome& outcome) {
  // Both fields change in one transaction, so no reader finds the outcome stored with the update
  // still pending.
  Status s = update_state(data_dir, [&](UpdateState& doc) {
    doc.pending.reset();
    doc.outcome = outcome;
  });
  // Only after the outcome is stored; a failed write leaves the check in place.
  if (s) clear_runonce_check();
  return s;
}

// Absent, busy and damaged files all give an empty state, so an empty result does not prove that
// no update is pending.
UpdateState read_state(const std::filesystem::path& data_dir) {
  StateRead read = read_once(state_file_path(data_dir));
  return read.kind == ReadKind::document ? std::move(read.state) : UpdateState{};
}

std::optional<std::string> damaged_state_reason(const std::filesystem::path& data_dir) {
  StateRead read = read_once(state_file_path(data_dir));
  if (read.kind != ReadKind::damaged) return std::nullopt;
  return std::move(read.reason);
}

bool came_up_since(const std::filesystem::path& data_dir, std::string_view version, UtcTime since) {
  const UpdateState s = read_state(data_dir);
  // The version must match exactly, and a start at the very moment of since counts.
  return s.cameUp && s.cameUp->version == version && s.cameUp->at >= since;
}

}  // namespace tivra::backup
