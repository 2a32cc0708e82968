// The offline database as safe update needs it: the start-up's migration of
// tivra-offline.db with its short retry while the database is busy, the long
// retry of the busy-start thread, the counts that block an install or a
// revert (unsent and parked sales), and the consistent copy by VACUUM INTO
// that proves a backup could be made. Each call opens its own short-lived
// connection beside the one the page keeps.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "safe_update/safe_update.h"

namespace tivra::safe_update {

using std::filesystem::path;

inline constexpr std::string_view outbox_unsent_query = "SELECT COUNT(*) FROM outbox WHERE set_aside_at IS NULL";
inline constexpr std::string_view parked_sales_query = "SELECT COUNT(*) FROM local_parked_carts";

inline constexpr unsigned guard_migration_attempts = 3;
inline constexpr std::chrono::milliseconds guard_migration_pause{2000};
inline constexpr unsigned busy_start_attempts = 30;
inline constexpr std::chrono::milliseconds busy_start_pause{3000};

// tivra-offline.db directly in the data folder.
path till_database(const path& data_dir);

// Creates the database (and its folder) when it is not there yet, then
// applies every migration of the till's list not yet recorded. `wait` is the
// connection's own wait on a locked database before it reports busy.
// Errors: "open the till database: {}", "migrate the till database: {}".
Result<void> migrate_till_database(const path& db, std::chrono::milliseconds wait);

// Whether every migration of the list is recorded as applied; false for a
// missing file or bookkeeping table (neither is created here).
Result<bool> read_applied_migrations(const path& db, std::chrono::milliseconds wait);

// Whether a failure is SQLite's locked or busy result (another program holds
// the file), told by the failure's kind.
bool is_database_busy(const Error& failure);

// The guard's short retry: up to 3 attempts, a pause of 2 s after each busy
// one but the last.
Result<void> migrate_with_retry(const path& db, const Pause& pause, std::chrono::milliseconds wait);

struct BusyStartResult {
  enum class Kind { verified, still_busy, migration_error, stopped };
  Kind kind = Kind::verified;
  std::string error;  // migration_error
};

// The busy-start thread's long retry: a pause of 3 s after every busy
// attempt; a failure that is not busy still counts as verified when every
// migration of the list is recorded as applied. When `stopping` answers
// true after a pause (the till is ending), no further attempt is made.
BusyStartResult await_database_and_migrate(unsigned attempts, const path& db, const Pause& pause,
                                           std::chrono::milliseconds wait, const std::function<bool()>& stopping = {});

// The first column of the query's single row; 0 when the database is not
// there (a till without one has nothing unsent). Never creates the file.
Result<std::int64_t> count_rows(const path& data_dir, std::string_view query);

// One consistent copy of `db` into `target` by VACUUM INTO, the target's path
// bound as a value. Errors: the folder's or the old target's, "open {}: {}",
// "VACUUM INTO: {}".
Result<void> snapshot_database(const path& db, const path& target);

}  // namespace tivra::safe_update
