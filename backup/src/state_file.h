// The update-state file (recovery/state.json) and its lock (state.lock):
// every change is one transaction under the lock that reads the newest
// document, applies one change, raises `seq` above the journal's, and moves
// the whole new document into place; a damaged file is set aside, never a
// blocker. read_state takes no lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "backup/src/error.h"
#include "backup/src/primitives.h"
#include "backup/src/state_doc.h"

namespace tivra::backup {

// The longest wait for state.lock of every later transaction of this
// process; 10 s unless changed.
void set_state_lock_wait(std::chrono::steady_clock::duration wait);
std::chrono::steady_clock::duration state_lock_wait();

std::filesystem::path state_file_path(const std::filesystem::path& data_dir);
Deadline state_lock_deadline();

// The open handle of state.lock with the lock on it; closing it releases.
class StateLock {
 public:
  explicit StateLock(platform::UniqueFd fd) : fd_(std::move(fd)) {}
  int fd() const { return fd_.get(); }

 private:
  platform::UniqueFd fd_;
};

// Failures: "opening the update state lock", "locking the update state",
// and "waiting for the update state" (timed out: "another program kept it
// locked") when the lock is still held at the deadline; 5 ms between tries.
Expected<StateLock> lock_state_file(const std::filesystem::path& recovery_dir, Deadline deadline);

// Removes state.json.<anything>.tmp left by writes that never finished.
void sweep_temp_files(const std::filesystem::path& recovery_dir);

// The journal's seq; 0 when there is none or it cannot be read.
std::uint64_t marker_seq(const std::filesystem::path& data_dir);

using StateChange = std::function<void(UpdateState&)>;

// The transaction; the change sees the document with `seq` already raised.
Status update_state(const std::filesystem::path& data_dir, const StateChange& change);

Status state_set_pending(const std::filesystem::path& data_dir, std::string_view from, std::string_view target);
Status state_set_last_backup(const std::filesystem::path& data_dir, const BackupReport& report);
Status state_clear_pending(const std::filesystem::path& data_dir);
Status state_set_revert(const std::filesystem::path& data_dir, const RevertRecord& revert);
// Also ends the pending update; afterwards removes TivraRecoveryCheck.
Status state_set_outcome(const std::filesystem::path& data_dir, const Outcome& outcome);

// Once, without the lock: missing, unreadable or damaged is the empty
// document.
UpdateState read_state(const std::filesystem::path& data_dir);

// The reader's reason when state.json is there but is no update state, so
// that the caller can name the file; none when it is absent, busy or sound.
std::optional<std::string> damaged_state_reason(const std::filesystem::path& data_dir);

bool came_up_since(const std::filesystem::path& data_dir, std::string_view version, UtcTime since);

}  // namespace tivra::backup
