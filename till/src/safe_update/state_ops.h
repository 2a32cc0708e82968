// The till's own changes to the shared update state (state.json in the
// recovery folder), each one transaction of the backup library under
// state.lock: counting the starts of a freshly installed version, taking the
// failure the recovery tool left for it, recording that a version came up,
// ending an update that will not complete, and acknowledging a revert; plus
// the decision whether an installation of another version stopped half-way.
// Every transaction is written back with a new seq, even when it found
// nothing to change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "backup/src/error.h"
#include "backup/src/state_doc.h"
#include "backup/src/utc_time.h"

namespace tivra::safe_update {

using std::filesystem::path;

template <class T>
using StateResult = backup::Expected<T>;

// The outcome recorded for exactly this version, taken out of the state.
StateResult<std::optional<backup::Outcome>> take_outcome_for_version(const path& data_dir, std::string_view version);

struct StartCount {
  bool counted = false;        // a pending update aims at this version
  std::uint32_t attempts = 0;  // its attempts after this start, when counted
};
StateResult<StartCount> count_start(const path& data_dir, std::string_view version);

struct UnfinishedInstall {
  enum class Kind {
    nothing,      // no pending update, it aims at this version, or it changed meanwhile
    recent,       // it began at most 600 s ago and the machine has not restarted since
    cancelled,    // the installed program still is the newest backup's: removed
    stopped,      // the installed program differs from the newest backup
    cannot_tell,  // no backup, or the backups cannot be listed
  };
  Kind kind = Kind::nothing;
  std::optional<backup::Pending> pending;  // cancelled: the removed one; stopped: the one read
};

inline constexpr std::int64_t recent_install_seconds = 600;

StateResult<UnfinishedInstall> check_unfinished_install(const path& data_dir, std::string_view version,
                                                        const backup::UtcTime& now,
                                                        const std::optional<backup::UtcTime>& boot_time);

StateResult<backup::UpdateState> end_pending_update(const path& data_dir);

// Ends a pending update aimed at this version and records it as come up;
// only after that succeeded is the RunOnce value TivraRecoveryCheck removed.
backup::Status record_came_up(const path& data_dir, std::string_view version);

// True when the revert record of exactly this time was there and is gone.
StateResult<bool> clear_revert_record(const path& data_dir, const backup::UtcTime& at);

}  // namespace tivra::safe_update
