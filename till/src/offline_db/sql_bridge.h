// The offline database as the page reaches it: the shell's SQL plug-in, with
// one registered database ("sqlite:tivra-offline.db") and its migration list.
//
// The first `load` opens (or creates) the file in the application data folder
// and applies the migrations that are due; `select` answers rows, `execute`
// runs a statement or a script. Values are always bound, never spliced into
// the SQL text, and `$n` takes the n-th value by name, since SQLite numbers
// parameters by first appearance. One connection serves every window, one
// call at a time; a call of one statement leaves it prepared for the next
// call with the same text.
//
// The page's SQL is outside input, so every statement is checked before it
// runs: no other database can be attached or written through VACUUM INTO, no
// extension loaded, the schema and the migration records are not the page's
// to change, and `select` runs only statements that read. Every window reads
// the same tables: the order board signs its calls with the paired terminal's
// identity, so it reads that too.
//
// The windows other than the till's own (the customer display) read through a
// connection of their own, opened read-only and without the migrations: they
// may read only what they show, never the outbox, the customer cache, the
// sale numbering or the sync history. The file keeps its rollback journal, so
// a read holds the file against a commit while it runs: the till's connection
// interrupts the reader when it has to wait for it, and the reader reads again
// once the commit is through.
//
// The page's SQL is also bounded: every call has a time budget (a read a short
// one, a write of the till's own window a longer one), a call whose page has
// gone or that runs while the till shuts down is stopped, and an answer and
// any one value have a size cap. A script
// of several statements that `execute` runs is one unit, all of it or none,
// unless the page holds a transaction of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json_read.h"
#include "core/result.h"
#include "offline_db/call_watch.h"
#include "offline_db/database.h"
#include "offline_db/migrations.h"
#include "offline_db/statement_cache.h"

namespace tivra::offline_db {

// How long one call's statements may run. A read of any page: the slowest
// real one (the whole catalogue while its listing columns are not filled yet:
// 50,000 products in a tenth of a second on the build machine) a hundred
// times over, and half the 20 s after which the page gives up a sale's call,
// so that one runaway read of a window cannot by itself make the till miss a
// sale.
inline constexpr std::chrono::milliseconds page_read_budget{10'000};
// A write, which only window "main" may make: the slowest real one is
// emptying the catalogue with its search and scan-code rows on unpair (50,000
// products in 2 s on the build machine); the budget leaves that a margin of
// sixty times, for a slow till's disk, and only ends what can never finish (a
// recursive query without an end).
inline constexpr std::chrono::milliseconds till_write_budget{120'000};
// A read of the customer display: it reads one row of the terminal's
// identity, in well under a millisecond; a read that takes longer is not one
// the display needs, and while it runs it holds the file against the till's
// next commit.
inline constexpr std::chrono::milliseconds display_read_budget{250};
// The most one answer may hold as JSON. The largest real answers are a
// catalogue page and the sale snapshot (a few megabytes) and, while the
// catalogue's listing columns are not filled yet, the whole catalogue: about
// 70 MB of JSON for 50,000 products of 1.4 KB, which falls back to an empty
// list rather than holding the till's memory; a catalogue of 40,000 fits.
inline constexpr std::size_t sql_max_answer_bytes = 64 * 1024 * 1024;
// The most one value may hold on the page's connection: the largest message
// a page can send (16 MiB), so nothing the page writes is refused, and
// nothing made in SQL (zeroblob, randomblob, a long concatenation) outgrows
// it before it is answered.
inline constexpr std::size_t sql_max_value_bytes = 16 * 1024 * 1024;
// The connection's page cache. SQLite's own 2 MiB holds a few thousand
// products, and a search that walks the catalogue in listing order reaches
// the table's rows out of file order, so with it nearly every row is read
// from the file again; 32 MiB keeps the listing indexes and the rows a
// search of 50,000 products touches. The cache fills only as pages are read.
inline constexpr int sql_page_cache_kib = 32 * 1024;
// The prepared statements kept between calls: the page's distinct texts that
// repeat (the grid's search with and without each filter, a cart's reads and
// writes) are a few dozen; a text seen once is pushed out again soon.
inline constexpr std::size_t sql_cached_statements = 48;

struct SqlBridgeOptions {
  std::string connection{offline_db_connection};
  std::string file_name{offline_db_file_name};
  std::span<const Migration> migrations = offline_migrations();
  // The folder that holds the file; asked at the first load. None when the
  // till has no data folder.
  std::function<std::optional<std::filesystem::path>()> data_folder;
  std::chrono::milliseconds read_budget = page_read_budget;
  std::chrono::milliseconds write_budget = till_write_budget;
  // A read of the other windows, on their reading connection.
  std::chrono::milliseconds display_budget = display_read_budget;
  std::size_t max_answer_bytes = sql_max_answer_bytes;
  std::size_t max_value_bytes = sql_max_value_bytes;
  int page_cache_kib = sql_page_cache_kib;
  std::size_t cached_statements = sql_cached_statements;
  // The clock the budgets are measured by.
  SteadyClock clock = [] { return std::chrono::steady_clock::now(); };
  // A reading connection for the other windows: opened read-only once the
  // till's own connection has made and migrated the file, and kept from the
  // tables that only the till's window may read.
  bool reader = false;
  // Asked before each wait on another connection's lock (a reader's read
  // keeps a commit waiting), so that the waiter may cut the reader short.
  std::function<void()> before_lock_wait;
};

// The tables a reading connection may not read.
bool hidden_from_readers(std::string_view table);

class SqlBridge {
 public:
  explicit SqlBridge(SqlBridgeOptions options);
  ~SqlBridge();
  SqlBridge(const SqlBridge&) = delete;
  SqlBridge& operator=(const SqlBridge&) = delete;

  // Opens the database once and applies its migrations; answers the handle
  // (the connection string itself). A failed open or migration leaves it
  // closed, so the next load tries again. Only `stop` ends the migrations
  // early: they are the till's own, and a stopped one is rolled back.
  Result<std::string> load(std::string_view db, const StopCheck& stop = {});
  // The rows as JSON: an array of objects keyed by column name.
  Result<std::string> select(std::string_view db, std::string_view query, const json::Value& values,
                             const StopCheck& stop = {});
  // JSON [rows affected, last insert id].
  Result<std::string> execute(std::string_view db, std::string_view query, const json::Value& values,
                              const StopCheck& stop = {});

  // Whether the connection is inside a transaction that a call opened and
  // no call has ended yet.
  bool in_transaction();
  // Ends that transaction, discarding what it wrote.
  Result<void> roll_back();

  const SqlBridgeOptions& options() const { return options_; }
  // Sets what is asked before each wait on another connection's lock; called
  // before the first load.
  void before_lock_wait(std::function<void()> hook) { options_.before_lock_wait = std::move(hook); }

  // Whether the connection is open; any thread may ask.
  bool loaded() const { return handle_.load() != nullptr; }

  // Stops the statement running now, from any thread; the call answers
  // SQLite's "interrupted".
  void interrupt();

  // The open connection, for tests and tools; null before the first load.
  sqlite3* connection_for_tests();

  // What the authorizer allows the statement being prepared; the bridge sets
  // it before each call.
  enum class Mode { migrate, read, write };
  // Between calls it is the narrowest: reading.
  struct Access {
    Mode mode = Mode::read;
    // Set when a statement prepared for the call opens or ends a transaction.
    bool controls_transaction = false;
  };

 private:
  Result<void> check_loaded(std::string_view db) const;
  Result<std::string> open_reader(Database opened, std::string_view db);
  Result<std::string> run(std::string_view query, const json::Value& values, Access access, const StopCheck& stop);
  Result<std::string> run_unit(std::span<const Statement> statements, const json::Value& values, CallWatch& watch);
  Result<std::string> run_statements(std::span<const Statement> statements, const json::Value& values, bool reading,
                                     CallWatch& watch);

  SqlBridgeOptions options_;
  std::mutex mutex_;
  std::optional<Database> db_;
  // After the connection, so its statements are finalised before it closes.
  StatementCache statements_;
  std::unique_ptr<Access> access_;  // stable address for the authorizer
  // The open connection, for `interrupt` without the call's lock.
  std::atomic<sqlite3*> handle_{nullptr};
};

}  // namespace tivra::offline_db
