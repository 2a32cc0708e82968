// A connection to the offline database file, and its prepared statements, as
// small owning handles over SQLite's C interface. Every program that opens the
// file (the till's SQL bridge, the start-up guard, the recovery tool) opens it
// here, so all of them use the same journal mode and time-outs.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tivra::offline_db {

// How long a statement waits for another connection's lock before it fails
// with "database is locked".
inline constexpr int busy_timeout_ms = 5000;

// SQLite's text for a failed call, with its result code: "database is locked
// (code: 5)". The code lets callers tell a busy or locked database (5, 6)
// from every other failure whatever the wording.
std::string sqlite_error_text(std::string message, int result_code);

// The kind of a failed call, which the page tells failures apart by.
namespace sql_code {
inline constexpr const char* busy = "sql.busy";              // another connection or page holds the file
inline constexpr const char* constraint = "sql.constraint";  // a row broke a constraint of its table
inline constexpr const char* aborted = "sql.aborted";        // the statement or its transaction was stopped
inline constexpr const char* failed = "sql.failed";          // every other failure
}  // namespace sql_code

// The kind of a failure with this result code (primary or extended).
const char* sql_error_code(int result_code);

class Database {
 public:
  // Opens the file for reading and writing, creating it when missing, in
  // rollback-journal mode with full syncs: the backups copy the data folder
  // file by file, and a write-ahead log beside the file would hold committed
  // sales that a plain copy misses.
  static Result<Database> open(const std::filesystem::path& file);
  // Opens an existing file for reading only, in whatever journal mode the
  // connections that write it have set.
  static Result<Database> open_read_only(const std::filesystem::path& file);
  // An in-memory database with the same settings, for tests and tools.
  static Result<Database> open_in_memory();

  Database(Database&&) noexcept = default;
  Database& operator=(Database&&) noexcept = default;

  sqlite3* handle() const { return db_.get(); }

  // Runs every statement of `sql` in turn; the error is SQLite's own text.
  Result<void> exec(std::string_view sql) const;
  // SQLite's text of the connection's last error.
  std::string last_error() const;

 private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  explicit Database(sqlite3* db) : db_(db) {}
  static Result<Database> open_uri(const std::string& name, int access_flags);
  std::unique_ptr<sqlite3, Close> db_;
};

// A prepared statement, finalised when dropped.
class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  sqlite3_stmt* get() const { return stmt_.get(); }
  explicit operator bool() const { return stmt_ != nullptr; }

  // Prepares one statement of `sql`; `tail` (when given) receives the rest of
  // the text after it. An empty statement (only white space or comments)
  // gives a Statement that is false.
  static Result<Statement> prepare(sqlite3* db, std::string_view sql, std::string_view* tail = nullptr);

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* stmt) const;
  };
  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
};

}  // namespace tivra::offline_db
