/*
 * Brings an SQLite database up to a given list of migrations and keeps a table of which ones ran.
 * apply_migrations works in two stages: one transaction creates the bookkeeping table and compares
 * its rows with the list, then each migration gets a transaction of its own that runs its SQL and
 * writes its row together. Both stages and pending_migrations read the table through
 * read_applied_migrations. Errors come back as Result values, and leaving a scope early rolls back
 * whatever its WriteTransaction still holds open.
 */
#include "offline_db/migrator.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "core/time_text.h"
#include "offline_db/database.h"

namespace tivra::offline_db {

namespace {

constexpr std::string_view create_table_sql = R"sql(
CREATE TABLE IF NOT EXISTS _tivra_migrations (
  version INTEGER PRIMARY KEY,
  description TEXT NOT NULL,
  installed_on INTEGER NOT NULL,
  success INTEGER NOT NULL,
  checksum BLOB NOT NULL,
  execution_time INTEGER NOT NULL
);
)sql";

// Call it right after the failure: a later call on the same connection replaces the message and
// code.
std::string errmsg(sqlite3* db) { return sqlite_error_text(sqlite3_errmsg(db), sqlite3_extended_errcode(db)); }

// The connection's last failure with its kind, so that a caller can tell a
// busy file from a broken one without reading the words.
Error last_failure(sqlite3* db) { return error(errmsg(db), sql_error_code(sqlite3_extended_errcode(db))); }

Result<void> exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  // The text is copied before sqlite3_free releases SQLite's buffer. When SQLite gave no message,
  // the connection's last error stands in.
  std::string out = message != nullptr ? sqlite_error_text(message, rc) : errmsg(db);
  sqlite3_free(message);
  return error(std::move(out), sql_error_code(rc));
}

// A write transaction taken at once, so that two programs migrating the same
// file take turns instead of interleaving; rolled back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(sqlite3* db) : db_(db) {}
  ~WriteTransaction() {
    // Every early return between begin() and a successful commit() ends here. A destructor cannot
    // report, so the result is dropped.
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Result<void> begin() {
    auto r = exec(db_, "BEGIN IMMEDIATE");
    // Stays false when BEGIN fails, for instance inside a transaction that is already open, so the
    // destructor does not roll back one it did not start.
    open_ = r.ok();
    return r;
  }
  Result<void> commit() {
    auto r = exec(db_, "COMMIT");
    // A COMMIT refused because the file is busy leaves the transaction open, so the flag stays set
    // and the destructor rolls it back.
    if (r.ok()) open_ = false;
    return r;
  }

 private:
  sqlite3* db_;
  bool open_ = false;
};

Result<bool> bookkeeping_table_exists(sqlite3* db) {
  // Asking the schema first lets a database that was never migrated count as empty instead of
  // failing on an unknown table.
  auto stmt = Statement::prepare(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = '_tivra_migrations'");
  if (!stmt.ok()) return std::move(stmt).take_error();
  const int rc = sqlite3_step(stmt->get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return last_failure(db);
}

std::string column_text(sqlite3_stmt* stmt, int i) {
  // Read as a blob so that checksum bytes, zeros included, arrive unchanged. SQLite gives a null
  // pointer for NULL and for zero length; both become an empty string.
  const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
  return p == nullptr ? std::string() : std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
}

// What the database records as applied must all be this list's own,
// unchanged and complete: a partly applied, unknown or edited migration means
// the schema is not what this till's code expects, so it must not run on it.
Result<void> check_recorded(const std::vector<AppliedMigration>& applied, std::span<const Migration> migrations) {
  for (const auto& a : applied) {
    // All rows are tested for failure before any is compared: with version 5 edited and version 9
    // failed, the error names 9.
    if (!a.success) {
      return error(fmt::format("migration {} was partly applied and is recorded as failed", a.version));
    }
  }
  for (const auto& a : applied) {
    auto it =
        std::find_if(migrations.begin(), migrations.end(), [&](const Migration& m) { return m.version == a.version; });
    if (it == migrations.end()) {
      return error(fmt::format("migration {} was applied before but is missing from the migration list", a.version));
    }
    // Only the SQL text is compared; a changed description passes.
    if (migration_checksum(it->sql) != a.checksum) {
      return error(
          fmt::format("migration {} was applied before but the applied migration has been modified", a.version));
    }
  }
  return {};
}

// Must run inside the transaction that ran the migration's SQL, so that neither is kept without
// the other.
Result<void> record(sqlite3* db, const Migration& m, std::int64_t installed_on, std::int64_t execution_ms) {
  auto stmt = Statement::prepare(db,
                                 "INSERT INTO _tivra_migrations (version, description, installed_on, success, "
                                 "checksum, execution_time) VALUES (?1, ?2, ?3, 1, ?4, ?5)");
  if (!stmt.ok()) return std::move(stmt).take_error();
  const std::string checksum = migration_checksum(m.sql);
  sqlite3_stmt* s = stmt->get();
  sqlite3_bind_int64(s, 1, m.version);
  sqlite3_bind_text(s, 2, m.description.data(), static_cast<int>(m.description.size()), SQLITE_STATIC);
  sqlite3_bind_int64(s, 3, installed_on);
  // SQLite takes its own copy because checksum is destroyed before the statement, which was
  // declared earlier. The description belongs to the migration and outlives both.
  sqlite3_bind_blob(s, 4, checksum.data(), static_cast<int>(checksum.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(s, 5, execution_ms);
  if (sqlite3_step(s) != SQLITE_DONE) return last_failure(db);
  return {};
}

// Runs one migration in its own transaction. Another program may have applied
// it since the checks; then there is nothing to do.
Result<bool> apply_one(sqlite3* db, const Migration& m) {
  WriteTransaction tx(db);
  if (auto r = tx.begin(); !r.ok()) return std::move(r).take_error();
  // Read only after the write lock is held, so no other program can add the row between this look
  // and the commit.
  auto applied = read_applied_migrations(db);
  if (!applied.ok()) return std::move(applied).take_error();
  for (const auto& a : *applied) {
    if (a.version == m.version) return false;
  }
  // The steady clock measures the duration, so a change of the system time cannot distort it;
  // installed_on needs the wall clock.
  const auto started = std::chrono::steady_clock::now();
  const std::int64_t installed_on = time_text::now_ms();
  // The copy supplies the terminating zero that sqlite3_exec needs and a string_view does not
  // promise. The SQL must not contain BEGIN or COMMIT, as it already runs inside a transaction.
  if (auto r = exec(db, std::string(m.sql).c_str()); !r.ok()) {
    return error(fmt::format("migration {} failed: {}", m.version, r.error().message()), r.error().code());
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  if (auto r = record(db, m, installed_on, took.count()); !r.ok()) return std::move(r).take_error();
  if (auto r = tx.commit(); !r.ok()) return std::move(r).take_error();
  return true;
}

}  // namespace

std::string migration_checksum(std::string_view sql) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(sql.data(), sql.size(), digest, &size, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string to_hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned, so that bytes from 0x80 up do not become negative indexes: 0xaf gives 'a' (10), then
  // 'f' (15).
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0x0f]);
  }
  return out;
}

Result<std::vector<AppliedMigration>> read_applied_migrations(sqlite3* db) {
  auto exists = bookkeeping_table_exists(db);
  if (!exists.ok()) return std::move(exists).take_error();
  std::vector<AppliedMigration> out;
  if (!*exists) return out;
  auto stmt = Statement::prepare(db,
                                 "SELECT version, description, installed_on, success, checksum, execution_time "
                                 "FROM _tivra_migrations ORDER BY version");
  if (!stmt.ok()) return std::move(stmt).take_error();
  sqlite3_stmt* s = stmt->get();
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    out.push_back(AppliedMigration{
        .version = sqlite3_column_int64(s, 0),
        .description = column_text(s, 1),
        .installed_on_ms = sqlite3_column_int64(s, 2),
        .success = sqlite3_column_int64(s, 3) != 0,
        .checksum = column_text(s, 4),
        .execution_ms = sqlite3_column_int64(s, 5),
    });
  }
  // A loop ended by an error must not pass off a shortened list as the full record.
  if (rc != SQLITE_DONE) return last_failure(db);
  return out;
}

Result<std::vector<std::int64_t>> pending_migrations(sqlite3* db, std::span<const Migration> migrations) {
  auto applied = read_applied_migrations(db);
  if (!applied.ok()) return std::move(applied).take_error();
  std::vector<std::int64_t> out;
  for (const auto& m : migrations) {
    // A row recorded as failed counts as pending here, though apply_migrations refuses such a
    // database. The answer follows the order of the list given.
    const bool done = std::any_of(applied->begin(), applied->end(),
                                  [&](const AppliedMigration& a) { return a.version == m.version && a.success; });
    if (!done) out.push_back(m.version);
  }
  return out;
}

Result<std::vector<std::int64_t>> apply_migrations(sqlite3* db, std::span<const Migration> migrations) {
  // Pointers into the caller's list, sorted without copying or reordering it.
  std::vector<const Migration*> ordered;
  for (const auto& m : migrations) ordered.push_back(&m);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const Migration* a, const Migration* b) { return a->version < b->version; });
  {
    // This transaction must end with its block, since apply_one begins its own and SQLite does not
    // nest BEGIN. A failed check also undoes the table's creation.
    WriteTransaction tx(db);
    if (auto r = tx.begin(); !r.ok()) return std::move(r).take_error();
    if (auto r = exec(db, std::string(create_table_sql).c_str()); !r.ok()) return std::move(r).take_error();
    auto applied = read_applied_migrations(db);
    if (!applied.ok()) return std::move(applied).take_error();
    if (auto r = check_recorded(*applied, migrations); !r.ok()) return std::move(r).take_error();
    if (auto r = tx.commit(); !r.ok()) return std::move(r).take_error();
  }
  std::vector<std::int64_t> ran;
  for (const Migration* m : ordered) {
    auto r = apply_one(db, *m);
    // The versions gathered so far are not returned with the error, although their transactions
    // are already committed.
    if (!r.ok()) return std::move(r).take_error();
    if (*r) ran.push_back(m->version);
  }
  return ran;
}

}  // namespace tivra::offline_db
