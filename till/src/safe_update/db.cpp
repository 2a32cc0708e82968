/*
 * Runs the till's migrations and the small reads and copies around them, with a fresh SQLite
 * connection per call that closes at the end of its scope. Both retry loops go through
 * migrate_till_database and look at the error's code to tell a busy database, worth another
 * attempt, from a real failure. The reading functions test for the file first, because opening
 * would create it.
 */
#include "safe_update/db.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "offline_db/database.h"
#include "offline_db/migrations.h"
#include "offline_db/migrator.h"

namespace tivra::safe_update {

namespace {

bool file_exists(const path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

// The wait belongs to the connection, so it has to be set on each new one. SQLite then keeps
// trying a locked database for about that long before it reports busy.
Result<offline_db::Database> open_with_wait(const path& db, std::chrono::milliseconds wait) {
  auto opened = offline_db::Database::open(db);
  if (!opened.ok()) return std::move(opened).take_error();
  sqlite3_busy_timeout(opened->handle(), static_cast<int>(wait.count()));
  return opened;
}

}  // namespace

path till_database(const path& data_dir) { return data_dir / offline_db::offline_db_file_name; }

Result<void> migrate_till_database(const path& db, std::chrono::milliseconds wait) {
  std::error_code ec;
  std::filesystem::create_directories(db.parent_path(), ec);
  if (ec)
    return error(fmt::format("open the till database: cannot create {}: {}", db.parent_path().string(), ec.message()));
  auto opened = open_with_wait(db, wait);
  // The code is passed on with the longer message; without it is_database_busy could not recognise
  // a busy database and the retries would stop at the first attempt.
  if (!opened.ok()) return error("open the till database: " + opened.error().message(), opened.error().code());
  auto applied = offline_db::apply_migrations(opened->handle(), offline_db::offline_migrations());
  if (!applied.ok()) return error("migrate the till database: " + applied.error().message(), applied.error().code());
  return {};
}

Result<bool> read_applied_migrations(const path& db, std::chrono::milliseconds wait) {
  if (!file_exists(db)) return false;
  auto opened = open_with_wait(db, wait);
  if (!opened.ok()) return error("open the till database: " + opened.error().message());
  auto pending = offline_db::pending_migrations(opened->handle(), offline_db::offline_migrations());
  // A list that cannot be read counts as "not applied", not as an error; only a failed open gives
  // an error.
  return pending.ok() && pending->empty();
}

bool is_database_busy(const Error& failure) { return failure.code() == offline_db::sql_code::busy; }

Result<void> migrate_with_retry(const path& db, const Pause& pause, std::chrono::milliseconds wait) {
  // The exit is in the body: with 3 attempts, busy results at 1 and 2 pause and the third is
  // returned as it is, so the pauses add at most 4 s to the connections' own waits.
  for (unsigned attempt = 1;; ++attempt) {
    auto migrated = migrate_till_database(db, wait);
    if (migrated.ok() || !is_database_busy(migrated.error()) || attempt >= guard_migration_attempts) return migrated;
    pause(guard_migration_pause);
  }
}

BusyStartResult await_database_and_migrate(unsigned attempts, const path& db, const Pause& pause,
                                           std::chrono::milliseconds wait, const std::function<bool()>& stopping) {
  using Kind = BusyStartResult::Kind;
  for (unsigned attempt = 1; attempt <= attempts; ++attempt) {
    auto migrated = migrate_till_database(db, wait);
    if (migrated.ok()) return {Kind::verified, {}};
    if (!is_database_busy(migrated.error())) {
      // The migration may fail although nothing was left to apply, so the records are asked before
      // the version is given up.
      auto all_applied = read_applied_migrations(db, wait);
      if (all_applied.ok() && *all_applied) return {Kind::verified, {}};
      return {Kind::migration_error, migrated.error().message()};
    }
    pause(busy_start_pause);
    // Asked after the last pause too, so an ending till gives stopped rather than still_busy.
    // Thirty busy attempts spend 90 s in pauses; zero attempts give still_busy at once.
    if (stopping && stopping()) return {Kind::stopped, {}};
  }
  return {Kind::still_busy, {}};
}

Result<std::int64_t> count_rows(const path& data_dir, std::string_view query) {
  const path db = till_database(data_dir);
  if (!file_exists(db)) return std::int64_t{0};
  auto opened = offline_db::Database::open(db);
  if (!opened.ok()) return std::move(opened).take_error();
  auto stmt = offline_db::Statement::prepare(opened->handle(), query);
  if (!stmt.ok()) return std::move(stmt).take_error();
  // A count yields one row, so any other result, a locked database included, is an error, which
  // the callers treat as a reason to block.
  if (sqlite3_step(stmt->get()) != SQLITE_ROW) return error(opened->last_error());
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt->get(), 0));
}

Result<void> snapshot_database(const path& db, const path& target) {
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) return error(ec.message());
  // VACUUM INTO refuses a target that already has content, so a copy left by an earlier run has to
  // go first; that there is none is fine.
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) return error(std::strerror(errno));
  auto opened = offline_db::Database::open(db);
  if (!opened.ok()) return error(fmt::format("open {}: {}", db.string(), opened.error().message()));
  // The path is a value, never part of the statement's text.
  auto stmt = offline_db::Statement::prepare(opened->handle(), "VACUUM INTO ?1");
  if (!stmt.ok()) return error("VACUUM INTO: " + stmt.error().message());
  const std::string target_text = target.string();
  // SQLITE_TRANSIENT makes SQLite take its own copy of the path.
  sqlite3_bind_text(stmt->get(), 1, target_text.data(), static_cast<int>(target_text.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(stmt->get()) != SQLITE_DONE) return error("VACUUM INTO: " + opened->last_error());
  return {};
}

}  // namespace tivra::safe_update
