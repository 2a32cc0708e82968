#include "offline_db/sql_bridge.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "core/json_write.h"
#include "core/log.h"
#include "offline_db/migrator.h"

namespace tivra::offline_db {

namespace {

constexpr std::string_view log_target = "tivra_pos_lib::offline_db";

bool is_protected_table(const char* table) {
  if (table == nullptr) return false;
  return std::strncmp(table, "sqlite_", 7) == 0 || migrations_table == table;
}

bool equals(const char* a, std::string_view b) { return a != nullptr && std::string_view(a) == b; }

// Pragmas whose argument names a table or index to read about, and which a
// reading statement may therefore carry.
bool is_reading_pragma(const char* name) {
  static constexpr std::string_view reading[] = {"table_info",        "table_xinfo",     "index_list",
                                                 "index_info",        "index_xinfo",     "foreign_key_list",
                                                 "foreign_key_check", "integrity_check", "quick_check"};
  for (auto r : reading) {
    if (equals(name, r)) return true;
  }
  return false;
}

// Pragmas whose setting holds for every caller of the one connection and for
// what the file keeps: the journal (the backups copy the file, and a
// write-ahead log would hide sales from them), syncing, the file lock, the
// file's size and where temporary files go. The till chooses them; no page
// may set them.
bool is_connection_setting(const char* name) {
  static constexpr std::string_view settings[] = {"journal_mode", "synchronous", "locking_mode", "max_page_count",
                                                  "temp_store_directory"};
  for (auto s : settings) {
    if (equals(name, s)) return true;
  }
  return false;
}

int authorize_pragma(const SqlBridge::Access& access, const char* name, const char* value) {
  if (equals(name, "writable_schema")) return SQLITE_DENY;
  if (value != nullptr && is_connection_setting(name)) return SQLITE_DENY;
  if (access.mode == SqlBridge::Mode::read && value != nullptr && !is_reading_pragma(name)) return SQLITE_DENY;
  return SQLITE_OK;
}

// Called by SQLite for every action of a statement being prepared on the
// page's connection.
int authorize(void* context, int action, const char* a1, const char* a2, const char*, const char*);

// The same on a reading connection, which also keeps the till's own tables
// from the statement: a read of a table without its columns (count(*)) is
// asked about too, with an empty column name.
int authorize_reader(void* context, int action, const char* a1, const char* a2, const char* a3, const char* a4) {
  if (action == SQLITE_READ && a1 != nullptr && hidden_from_readers(a1)) return SQLITE_DENY;
  return authorize(context, action, a1, a2, a3, a4);
}

// SQLite's own waits between two tries at a lock, in milliseconds, and then
// the last of them again until the connection's busy time-out is spent.
constexpr int lock_waits_ms[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

// Called by SQLite when another connection's lock keeps the statement from
// going on: first lets the owner of the bridge cut a reader short, then waits
// as SQLite's own busy time-out would.
int on_lock_wait(void* context, int tries) {
  const auto& before = *static_cast<const std::function<void()>*>(context);
  before();
  constexpr int steps = std::size(lock_waits_ms);
  int waited = 0;
  for (int i = 0; i < std::min(tries, steps); ++i) waited += lock_waits_ms[i];
  if (tries > steps) waited += (tries - steps) * lock_waits_ms[steps - 1];
  const int wait = std::min(lock_waits_ms[std::min(tries, steps - 1)], busy_timeout_ms - waited);
  if (wait <= 0) return 0;
  sqlite3_sleep(wait);
  return 1;
}

int authorize(void* context, int action, const char* a1, const char* a2, const char*, const char*) {
  auto& access = *static_cast<SqlBridge::Access*>(context);
  if (access.mode == SqlBridge::Mode::migrate) return SQLITE_OK;
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
      return SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      return is_protected_table(a1) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_FUNCTION:
      return equals(a2, "load_extension") ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_PRAGMA:
      return authorize_pragma(access, a1, a2);
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
      // A transaction opened by a reading call would hold every later write of
      // the till's own window uncommitted.
      if (access.mode == SqlBridge::Mode::read) return SQLITE_DENY;
      access.controls_transaction = true;
      return SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

// The value number a parameter takes: "$n" and "?n" take value n, a bare "?"
// takes the next in order. Other names ("$x", ":x", "@x") are not numbers.
Result<std::size_t> value_number(sqlite3_stmt* stmt, int parameter) {
  const char* name = sqlite3_bind_parameter_name(stmt, parameter);
  if (name == nullptr) return static_cast<std::size_t>(parameter);
  std::string_view digits(name + 1);
  std::size_t n = 0;
  const bool numbered =
      (name[0] == '$' || name[0] == '?') && !digits.empty() &&
      std::from_chars(digits.data(), digits.data() + digits.size(), n).ptr == digits.data() + digits.size();
  if (!numbered || n == 0) {
    return error(fmt::format("the parameter {} is not numbered: write $1, $2, ... for the values in order", name));
  }
  return n;
}

Result<void> bind_value(sqlite3_stmt* stmt, int parameter, const json::Value& v) {
  using T = json::Value::value_t;
  switch (v.type()) {
    case T::null:
      return sqlite3_bind_null(stmt, parameter) == SQLITE_OK ? Result<void>{} : error("bind failed");
    case T::boolean:
      sqlite3_bind_int64(stmt, parameter, v.get<bool>() ? 1 : 0);
      return {};
    case T::number_integer:
      sqlite3_bind_int64(stmt, parameter, v.get<std::int64_t>());
      return {};
    case T::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return error(fmt::format("the value {} does not fit a 64-bit integer", u));
      }
      sqlite3_bind_int64(stmt, parameter, static_cast<std::int64_t>(u));
      return {};
    }
    case T::number_float: {
      // The page's numbers have no integer kind: a whole number written in
      // exponent form (1.7e12) is still a whole number, stored as an integer.
      const double d = v.get<double>();
      constexpr double exact_limit = 9007199254740992.0;  // 2^53
      if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= exact_limit) {
        sqlite3_bind_int64(stmt, parameter, static_cast<std::int64_t>(d));
      } else {
        sqlite3_bind_double(stmt, parameter, d);
      }
      return {};
    }
    case T::string: {
      const auto& s = v.get_ref<const std::string&>();
      sqlite3_bind_text64(stmt, parameter, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      return {};
    }
    default: {
      const std::string text = v.dump();
      sqlite3_bind_text64(stmt, parameter, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      return {};
    }
  }
}

Result<void> bind_values(sqlite3_stmt* stmt, const json::Value& values) {
  const int count = sqlite3_bind_parameter_count(stmt);
  for (int p = 1; p <= count; ++p) {
    auto n = value_number(stmt, p);
    if (!n.ok()) return std::move(n).take_error();
    if (*n > values.size()) {
      return error(fmt::format("the statement uses value {} but {} values were given", *n, values.size()));
    }
    if (auto r = bind_value(stmt, p, values[*n - 1]); !r.ok()) return r;
  }
  return {};
}

void write_column(std::string& out, sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      out += std::to_string(sqlite3_column_int64(stmt, i));
      return;
    case SQLITE_FLOAT:
      json::write_f64(out, sqlite3_column_double(stmt, i));
      return;
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      json::write_string(out, std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
      return;
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
      const int n = sqlite3_column_bytes(stmt, i);
      json::ArrayWriter bytes(out);
      for (int b = 0; b < n; ++b) bytes.element() += std::to_string(p[b]);
      bytes.close();
      return;
    }
    default:
      out += "null";
      return;
  }
}

// A column a row object carries, with its key as the object writes it.
struct RowColumn {
  int index;
  std::string key;  // "name":
};

// The columns a row object carries: where two share a name the later one
// wins, as it would in an object built column by column. Each key is written
// once per statement rather than once per row.
std::vector<RowColumn> row_columns(sqlite3_stmt* stmt) {
  const int count = sqlite3_column_count(stmt);
  std::vector<int> kept;
  std::unordered_map<std::string_view, std::size_t> seen;
  for (int i = 0; i < count; ++i) {
    std::string_view name = sqlite3_column_name(stmt, i);
    if (auto it = seen.find(name); it != seen.end()) {
      kept[it->second] = -1;
    }
    seen[name] = kept.size();
    kept.push_back(i);
  }
  std::erase(kept, -1);
  std::vector<RowColumn> out;
  for (int i : kept) {
    std::string key;
    json::write_string(key, sqlite3_column_name(stmt, i));
    key += ':';
    out.push_back({i, std::move(key)});
  }
  return out;
}

// Prepares every statement of `query` before any runs, so that a refused one
// anywhere in a script leaves the database untouched.
Result<std::vector<Statement>> prepare_all(sqlite3* db, std::string_view query) {
  std::vector<Statement> out;
  std::string_view rest = query;
  while (!rest.empty()) {
    auto stmt = Statement::prepare(db, rest, &rest);
    if (!stmt.ok()) return std::move(stmt).take_error();
    if (!*stmt) break;
    out.push_back(std::move(stmt).value());
  }
  return out;
}

// The bytes a TEXT or BLOB value holds; nothing for the other kinds, whose
// JSON is short. Asked after the column's type, so it converts nothing.
std::size_t value_bytes(sqlite3_stmt* stmt, int i) {
  const int type = sqlite3_column_type(stmt, i);
  if (type != SQLITE_TEXT && type != SQLITE_BLOB) return 0;
  return static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
}

std::string answer_too_large(std::size_t cap) {
  constexpr std::size_t mib = 1024 * 1024;
  const std::string size = cap % mib == 0 ? fmt::format("{} MiB", cap / mib) : fmt::format("{} bytes", cap);
  return fmt::format("the answer is larger than the {} one call may bring back: ask for fewer rows or columns", size);
}

// Ends a unit the bridge opened: commits it when every statement ran, else
// rolls it back and answers the statement's error. A commit that fails (a
// reader of another program holds the file) is rolled back as well.
Result<std::string> finish_unit(const Database& db, Result<std::string> ran) {
  if (ran.ok()) {
    auto committed = db.exec("COMMIT");
    if (committed.ok()) return ran;
    ran = std::move(committed).take_error();
  }
  // An interrupted write may have rolled the unit back already.
  if (sqlite3_get_autocommit(db.handle()) == 0) (void)db.exec("ROLLBACK");
  return ran;
}

}  // namespace

// The outbox and the sync history hold the sales themselves, the number state
// the next receipt's number, the customer cache names and phone numbers.
bool hidden_from_readers(std::string_view table) {
  static constexpr std::string_view hidden[] = {"outbox", "sync_history", "number_state", "invoice_state"};
  for (auto h : hidden) {
    if (table == h) return true;
  }
  return table.starts_with("cached_customers");
}

SqlBridge::SqlBridge(SqlBridgeOptions options)
    : options_(std::move(options)), statements_(options_.cached_statements), access_(std::make_unique<Access>()) {}

SqlBridge::~SqlBridge() = default;

bool SqlBridge::in_transaction() {
  std::lock_guard lock(mutex_);
  return db_ && sqlite3_get_autocommit(db_->handle()) == 0;
}

Result<void> SqlBridge::roll_back() {
  std::lock_guard lock(mutex_);
  if (!db_ || sqlite3_get_autocommit(db_->handle()) != 0) return {};
  // The till's own statement, which the reading access between calls refuses.
  *access_ = Access{.mode = Mode::write};
  auto ended = db_->exec("ROLLBACK");
  *access_ = Access{};
  return ended;
}

void SqlBridge::interrupt() {
  if (sqlite3* handle = handle_.load()) sqlite3_interrupt(handle);
}

sqlite3* SqlBridge::connection_for_tests() {
  std::lock_guard lock(mutex_);
  return db_ ? db_->handle() : nullptr;
}

Result<void> SqlBridge::check_loaded(std::string_view db) const {
  if (db != options_.connection) {
    return error(fmt::format("database {} is not registered: only {} can be used", db, options_.connection));
  }
  if (!db_) return error(fmt::format("database {} is not loaded", db));
  return {};
}

Result<std::string> SqlBridge::load(std::string_view db, const StopCheck& stop) {
  std::lock_guard lock(mutex_);
  if (db != options_.connection) {
    return error(fmt::format("database {} is not registered: only {} can be loaded", db, options_.connection));
  }
  if (db_) return json::string_literal(db);
  auto folder = options_.data_folder ? options_.data_folder() : std::nullopt;
  if (!folder) return error("there is no application data folder to keep the offline database in");
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  if (ec) return error(fmt::format("cannot create the data folder {}: {}", folder->string(), ec.message()));

  const auto file = *folder / options_.file_name;
  auto opened = options_.reader ? Database::open_read_only(file) : Database::open(file);
  if (!opened.ok()) return std::move(opened).take_error();
  sqlite3* handle = opened->handle();
  // Defensive mode keeps even a statement that slips past the authorizer from
  // corrupting the file through the schema table.
  sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_limit(handle, SQLITE_LIMIT_ATTACHED, 0);
  // A value too large is refused where it would be made, before it takes the
  // memory (zeroblob, randomblob, a long concatenation).
  sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, static_cast<int>(options_.max_value_bytes));
  if (auto cached = opened->exec(fmt::format("PRAGMA cache_size = -{}", options_.page_cache_kib)); !cached.ok()) {
    return std::move(cached).take_error();
  }
  if (options_.reader) return open_reader(std::move(opened).value(), db);
  sqlite3_set_authorizer(handle, authorize, access_.get());
  if (options_.before_lock_wait) sqlite3_busy_handler(handle, on_lock_wait, &options_.before_lock_wait);

  *access_ = Access{.mode = Mode::migrate};
  auto applied = [&] {
    CallWatch watch(handle, options_.clock, std::nullopt, stop);
    return apply_migrations(handle, options_.migrations);
  }();
  *access_ = Access{};
  if (!applied.ok()) {
    log::error(log_target, fmt::format("the offline database could not be migrated: {}", applied.error().message()));
    return std::move(applied).take_error();
  }
  log::info(log_target, fmt::format("offline database open, {} migrations applied now", applied->size()));
  db_ = std::move(opened).value();
  handle_ = handle;
  return json::string_literal(db);
}

Result<std::string> SqlBridge::open_reader(Database opened, std::string_view db) {
  sqlite3* handle = opened.handle();
  // Its wait for a commit to end keeps the connection's busy time-out: while
  // it waits it holds nothing against the till, and its budget counts only
  // the time it reads.
  sqlite3_set_authorizer(handle, authorize_reader, access_.get());
  db_ = std::move(opened);
  handle_ = handle;
  return json::string_literal(db);
}

Result<std::string> SqlBridge::select(std::string_view db, std::string_view query, const json::Value& values,
                                      const StopCheck& stop) {
  std::lock_guard lock(mutex_);
  if (auto r = check_loaded(db); !r.ok()) return std::move(r).take_error();
  return run(query, values, Access{.mode = Mode::read}, stop);
}

Result<std::string> SqlBridge::execute(std::string_view db, std::string_view query, const json::Value& values,
                                       const StopCheck& stop) {
  std::lock_guard lock(mutex_);
  if (auto r = check_loaded(db); !r.ok()) return std::move(r).take_error();
  if (options_.reader) return error("this connection only reads: execute is the till's own window's");
  return run(query, values, Access{.mode = Mode::write}, stop);
}

// Prepares and checks the statements of one call, then runs them under the
// call's budget. A select answers the rows of all its statements; an execute
// answers the changes it made.
Result<std::string> SqlBridge::run(std::string_view query, const json::Value& values, Access access,
                                   const StopCheck& stop) {
  if (!values.is_array()) return error("the values must be a list");
  sqlite3* handle = db_->handle();
  // Full-text tables prepare statements of their own while a statement steps,
  // so the call's access holds until its last statement has run.
  *access_ = access;
  struct Reset {
    Access& target;
    ~Reset() { target = Access{}; }
  } reset{*access_};
  const bool writes = access.mode != Mode::read;
  std::vector<Statement> statements;
  if (Statement cached = statements_.take(writes, query)) {
    statements.push_back(std::move(cached));
  } else {
    auto prepared = prepare_all(handle, query);
    if (!prepared.ok()) return std::move(prepared).take_error();
    statements = std::move(prepared).value();
  }
  if (!values.empty() && statements.size() > 1) {
    return error("only one statement can be run when values are given");
  }
  const bool reading = access.mode == Mode::read;
  for (const auto& s : statements) {
    if (reading && sqlite3_stmt_readonly(s.get()) == 0) {
      return error("select runs only statements that read the database; this one writes to it");
    }
  }
  const Budget budget = reading ? Budget{options_.read_budget, "a read"} : Budget{options_.write_budget, "a write"};
  CallWatch watch(handle, options_.clock, budget, stop);
  // A script is one unit, unless the page holds a transaction of its own or
  // the script opens or ends one: then the page owns what stays.
  const bool as_unit =
      !reading && statements.size() > 1 && sqlite3_get_autocommit(handle) != 0 && !access_->controls_transaction;
  auto ran = as_unit ? run_unit(statements, values, watch) : run_statements(statements, values, reading, watch);
  // A reader is interrupted when the till's connection waits for it to
  // commit; it reads again once the commit is through, within its budget.
  while (options_.reader && !ran.ok() && !watch.stopped() && sqlite3_errcode(handle) == SQLITE_INTERRUPT) {
    for (const auto& s : statements) sqlite3_reset(s.get());
    ran = run_statements(statements, values, reading, watch);
  }
  if (statements.size() == 1) statements_.give_back(writes, std::string(query), std::move(statements.front()));
  return ran;
}

Result<std::string> SqlBridge::run_unit(std::span<const Statement> statements, const json::Value& values,
                                        CallWatch& watch) {
  if (auto begun = db_->exec("BEGIN"); !begun.ok()) return std::move(begun).take_error();
  auto ran = run_statements(statements, values, false, watch);
  watch.disarm();
  return finish_unit(*db_, std::move(ran));
}

Result<std::string> SqlBridge::run_statements(std::span<const Statement> statements, const json::Value& values,
                                              bool reading, CallWatch& watch) {
  sqlite3* handle = db_->handle();
  const std::size_t cap = options_.max_answer_bytes;
  std::string rows;
  json::ArrayWriter row_list(rows);
  std::int64_t changed = 0;
  for (const auto& s : statements) {
    sqlite3_stmt* stmt = s.get();
    if (auto r = bind_values(stmt, values); !r.ok()) return std::move(r).take_error();
    const auto columns = row_columns(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (!reading) continue;
      std::string& row = row_list.element();
      row += '{';
      for (const auto& column : columns) {
        // The value's own bytes are the least its JSON takes: refuse before
        // copying what can only overflow.
        if (rows.size() + value_bytes(stmt, column.index) > cap) return error(answer_too_large(cap));
        if (&column != &columns.front()) row += ',';
        row += column.key;
        write_column(row, stmt, column.index);
      }
      row += '}';
      if (rows.size() > cap) return error(answer_too_large(cap));
    }
    if (rc != SQLITE_DONE) return error(watch.failure_text(rc), sql_error_code(rc));
    if (sqlite3_stmt_readonly(stmt) == 0) changed += sqlite3_changes64(handle);
  }
  row_list.close();
  if (reading) return rows;
  return fmt::format("[{},{}]", changed, sqlite3_last_insert_rowid(handle));
}

}  // namespace tivra::offline_db
