/*
 * Opens connections to SQLite databases, runs SQL on them and prepares statements, turning each
 * failure into an error with a text and usually a kind. The three public ways to open share one
 * routine, which differs by access flags and sets the journal and sync modes only on connections
 * that can write. The result codes pass through two helpers that look at the primary code alone,
 * so extended codes can stay switched on without the callers having to know them. Handles are
 * owned from the moment an open or a prepare succeeds; on a failure the raw handle is released
 * here, after its message has been copied.
 */
#include "offline_db/database.h"

#include <sqlite3.h>

#include <limits>

namespace tivra::offline_db {

std::string sqlite_error_text(std::string message, int result_code) {
  // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
  // 0xff gives 5, so the text ends in "(code: 5)" as it does for a plain busy.
  return message + " (code: " + std::to_string(result_code & 0xff) + ")";
}

// Call this only for a failure: SQLITE_OK has no case of its own and would come back as
// sql_code::failed. The mask makes a broken unique index, 2067, match SQLITE_CONSTRAINT, 19.
const char* sql_error_code(int result_code) {
  switch (result_code & 0xff) {
    // Busy is a lock held by another connection; locked is a conflict within one connection or a
    // shared cache. Callers get one kind for both.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return sql_code::busy;
    case SQLITE_CONSTRAINT:
      return sql_code::constraint;
    case SQLITE_ABORT:
    case SQLITE_INTERRUPT:
      return sql_code::aborted;
    default:
      return sql_code::failed;
  }
}

// The v2 close lets a Statement outlive its Database: SQLite keeps the connection alive until its
// last statement is finalised, where the plain close would refuse and leave it open.
void Database::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
// The result is dropped because sqlite3_finalize only repeats the error of the statement's last
// run, which is not a failure to free it.
void Statement::Finalize::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

Result<Database> Database::open_uri(const std::string& name, int access_flags) {
  sqlite3* raw = nullptr;
  // FULLMUTEX makes SQLite serialise the calls made on this connection from several threads.
  // EXRESCODE makes the open call itself report extended codes too.
  const int flags = SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_EXRESCODE | access_flags;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  // SQLite usually hands back a connection even when the open fails, and it must still be closed.
  // It is null when there was no memory for one, and then the text comes from the code alone. The
  // message is copied first because closing frees it.
  if (rc != SQLITE_OK) {
    std::string message = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    sqlite3_close_v2(raw);
    return error(sqlite_error_text(std::move(message), rc), sql_error_code(rc));
  }
  // From here on the connection has an owner, so every return below either hands it to the caller
  // or closes it.
  Database db(raw);
  sqlite3_busy_timeout(raw, busy_timeout_ms);
  sqlite3_extended_result_codes(raw, 1);
  // A reader stops here because changing the journal mode would have to write to the file.
  if ((access_flags & SQLITE_OPEN_READONLY) != 0) return db;
  // Journal mode is kept in the file: set it every time so that a file once
  // switched to a write-ahead log comes back to the mode the backups need.
  if (auto r = db.exec("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;"); !r.ok()) {
    // Returning the error drops db, which closes the connection, so no caller gets one whose
    // settings were not applied.
    return std::move(r).take_error();
  }
  return db;
}

constexpr int read_write = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

Result<Database> Database::open(const std::filesystem::path& file) { return open_uri(file.string(), read_write); }

// Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
Result<Database> Database::open_read_only(const std::filesystem::path& file) {
  return open_uri(file.string(), SQLITE_OPEN_READONLY);
}

// Each call gives a separate, empty database that is gone once its connection closes. SQLite keeps
// such a database's journal in memory, so asking for DELETE mode changes nothing and is no error.
Result<Database> Database::open_in_memory() { return open_uri(":memory:", read_write | SQLITE_OPEN_MEMORY); }

// Stops at the first statement that fails. The ones before it stay done unless the text opened a
// transaction around them. Rows are thrown away, as no callback is given.
Result<void> Database::exec(std::string_view sql) const {
  std::string text(sql);  // sqlite3_exec wants a terminated string
  char* message = nullptr;
  const int rc = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  // The text is SQLite's own allocation, so it is copied before it is freed. It can be null, when
  // the code's general text stands in, and sqlite3_free accepts null.
  std::string out = message != nullptr ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return error(sqlite_error_text(std::move(out), rc), sql_error_code(rc));
}

// Returns a copy, because SQLite may overwrite its own text at the next call on the connection.
// Read it straight after the failure it is to explain.
std::string Database::last_error() const { return sqlite3_errmsg(db_.get()); }

// The tail is a view into the caller's text, so that text must outlive it, and it is left
// untouched when preparing fails. A caller can run a script by passing the tail back in until
// nothing is left.
Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql, std::string_view* tail) {
  // SQLite takes the length as an int. A larger size could turn negative in the cast, and a
  // negative length tells SQLite to read up to a zero byte, which a string_view need not have.
  if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return error("the SQL text is too long");
  }
  sqlite3_stmt* raw = nullptr;
  const char* rest = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &rest);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(raw);
    return error(sqlite3_errmsg(db), sql_error_code(rc));
  }
  // The rest pointer lies inside the caller's text, so its distance from the start is the offset
  // of the tail: for "SELECT 1; SELECT 2" it is 9, which leaves " SELECT 2" with its leading
  // space.
  if (tail != nullptr) {
    *tail = rest == nullptr ? std::string_view{} : sql.substr(static_cast<std::size_t>(rest - sql.data()));
  }
  return Statement(raw);
}

}  // namespace tivra::offline_db
