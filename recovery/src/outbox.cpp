/*
 * Reads the outbox table through a throwaway copy of the database files, either to count its rows
 * or to export them as JSON. Both paths run snapshot_database, open_read_only and has_outbox_table
 * in that order, and a missing database or table yields an empty result instead of an error. The
 * export repeats this for the live data folder and the newest backup, copies each one's files
 * after reading its rows, and writes the JSON last. Failures travel up as OutboxError, while
 * destructors close the connection and remove the copy.
 */
#include "recovery/src/outbox.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "backup/src/layout.h"
#include "backup/src/listing.h"
#include "backup/src/primitives.h"
#include "core/utf8.h"

namespace tivra::recovery {

namespace {

namespace stdfs = std::filesystem;
using Json = nlohmann::json;  // keys sorted by their bytes, as the file wants them

// snapshot_database copies only the files in backup::database_file_names, so this name must be
// among them or the copy has no database to open.
constexpr const char* database_name = "tivra-offline.db";

OutboxError io_error(const std::error_code& ec) { return {OutboxError::Kind::Io, ec.message()}; }
OutboxError database_error(std::string text) { return {OutboxError::Kind::Database, std::move(text)}; }

bool file_exists(const stdfs::path& p) {
  std::error_code ec;
  return stdfs::exists(p, ec) && !ec;
}

// A temporary folder with copies of one source's database files, removed
// with everything in it when the snapshot goes.
class Snapshot {
 public:
  explicit Snapshot(stdfs::path dir) : dir_(std::move(dir)) {}
  // The source path is cleared explicitly because a moved-from path has no guaranteed value, and
  // its destructor would otherwise delete the folder the new owner still uses.
  Snapshot(Snapshot&& o) noexcept : dir_(std::move(o.dir_)) { o.dir_.clear(); }
  Snapshot& operator=(Snapshot&&) = delete;
  ~Snapshot() {
    std::error_code ignored;
    if (!dir_.empty()) stdfs::remove_all(dir_, ignored);
  }
  stdfs::path database() const { return dir_ / database_name; }

 private:
  stdfs::path dir_;
};

// Process id, time and a counter together keep names apart between processes and between calls
// within one process. The time is held at 0 if the clock stands before 1970.
stdfs::path new_snapshot_dir() {
  static std::atomic<std::uint64_t> counter{0};
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos =
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
  std::error_code ec;
  stdfs::path tmp = stdfs::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  return tmp / fmt::format("tivra-recovery-{}-{}-{}", ::getpid(), nanos, counter++);
}

// None when the folder holds no database.
Expected<std::optional<Snapshot>, OutboxError> snapshot_database(const stdfs::path& folder) {
  if (!file_exists(folder / database_name)) return std::optional<Snapshot>{};
  const stdfs::path dir = new_snapshot_dir();
  std::error_code ec;
  // create_directory returns false without an error when the folder already exists. That case is
  // turned into file_exists, so a folder made by someone else is never adopted and later deleted
  // by Snapshot.
  if (!stdfs::create_directory(dir, ec) || ec) return io_error(ec ? ec : std::make_error_code(std::errc::file_exists));
  // Ownership starts before the first copy, so a failed copy below removes the partly filled
  // folder on return.
  Snapshot snapshot(dir);
  for (const char* name : backup::database_file_names) {
    if (!file_exists(folder / name)) continue;
    stdfs::copy_file(folder / name, dir / name, ec);
    if (ec) return io_error(ec);
  }
  return std::optional<Snapshot>(std::move(snapshot));
}

// A read-only connection, closed on every path.
class Connection {
 public:
  explicit Connection(sqlite3* db) : db_(db) {}
  Connection(Connection&& o) noexcept : db_(o.db_) { o.db_ = nullptr; }
  Connection& operator=(Connection&&) = delete;
  // Closing a null handle does nothing, which covers both a moved-from connection and an open that
  // produced no handle.
  ~Connection() { sqlite3_close_v2(db_); }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_;
};

Expected<Connection, OutboxError> open_read_only(const stdfs::path& file) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
  // SQLite can hand back a handle even when opening fails. Wrapping it before rc is checked closes
  // it on that path too, after the error text has been copied out of it.
  Connection connection(db);
  if (rc != SQLITE_OK) return database_error(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  return connection;
}

// Owns one prepared statement and finalizes it. Callers must check prepared() before stepping, and
// the error text is then read from the connection.
class Statement {
 public:
  Statement(Connection& c, const char* sql) { rc_ = sqlite3_prepare_v2(c.get(), sql, -1, &stmt_, nullptr); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }
  bool prepared() const { return rc_ == SQLITE_OK; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

// Reads the first column of the first row, and a query that gives no row counts as an error. It
// suits COUNT(*) queries, which give one row even for an empty table.
Expected<std::int64_t, OutboxError> single_integer(Connection& c, const char* sql) {
  Statement s(c, sql);
  if (!s.prepared() || sqlite3_step(s.get()) != SQLITE_ROW) return database_error(sqlite3_errmsg(c.get()));
  return static_cast<std::int64_t>(sqlite3_column_int64(s.get(), 0));
}

Expected<bool, OutboxError> has_outbox_table(Connection& c) {
  auto n = single_integer(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'outbox'");
  if (!n) return std::move(n).take_error();
  return *n > 0;
}

// Two lowercase digits per byte, high half first: 0x0A becomes "0a". With size 0 the pointer is
// not read, so the null that SQLite returns for an empty blob is fine.
std::string hex(const void* data, int size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (int i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0x0F];
  }
  return out;
}

// Maps SQLite's storage class for this one value, not the declared column type, so the same column
// can give different JSON types in different rows.
Json column_value(sqlite3_stmt* s, int i) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT: {
      const double v = sqlite3_column_double(s, i);
      // JSON has no infinity, so such a value becomes null.
      return std::isfinite(v) ? Json(v) : Json();
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      // The length comes from SQLite, so a zero byte inside the text does not end it.
      return utf8::repaired(std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i))));
    }
    case SQLITE_BLOB:
      return hex(sqlite3_column_blob(s, i), sqlite3_column_bytes(s, i));
    default:
      return nullptr;
  }
}

Expected<std::vector<Json>, OutboxError> read_outbox_rows(Connection& c) {
  // Selecting every column lets the export follow whatever columns this database has, but rung_at
  // must exist for the order.
  Statement s(c, "SELECT * FROM outbox ORDER BY rung_at");
  if (!s.prepared()) return database_error(sqlite3_errmsg(c.get()));
  std::vector<Json> rows;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    Json row = Json::object();
    for (int i = 0; i < sqlite3_column_count(s.get()); ++i) {
      const char* name = sqlite3_column_name(s.get(), i);
      if (name == nullptr || !utf8::is_valid(name)) return database_error("a column name is not UTF-8 text");
      row[name] = column_value(s.get(), i);
    }
    rows.push_back(std::move(row));
  }
  // The loop also ends on an error. Without this check a read that broke off halfway would pass
  // for a complete list.
  if (rc != SQLITE_DONE) return database_error(sqlite3_errmsg(c.get()));
  return rows;
}

// The outbox rows of one source folder; none without a database.
Expected<std::vector<Json>, OutboxError> source_rows(const stdfs::path& folder) {
  // The snapshot is declared before the connection, so on return the connection closes first and
  // the folder is removed afterwards.
  auto snapshot = snapshot_database(folder);
  if (!snapshot) return std::move(snapshot).take_error();
  if (!*snapshot) return std::vector<Json>{};
  auto connection = open_read_only((*snapshot)->database());
  if (!connection) return std::move(connection).take_error();
  auto has_table = has_outbox_table(*connection);
  if (!has_table) return std::move(has_table).take_error();
  if (!*has_table) return std::vector<Json>{};
  return read_outbox_rows(*connection);
}

// The label serves both as the "_from" value of each exported row and as the name of the subfolder
// that receives the files.
struct ExportSource {
  const char* label;
  stdfs::path folder;
};

std::vector<ExportSource> export_sources(const stdfs::path& data_dir) {
  std::vector<ExportSource> sources{{"now", data_dir}};
  // The backup is optional here: when listing fails or finds none, the export goes on with the
  // live folder alone.
  if (auto newest = backup::list_backups(data_dir); newest && *newest)
    sources.push_back({"backup", (*newest)->dir / "data"});
  return sources;
}

// The source's database files themselves, copied after its rows were read.
Expected<void, OutboxError> copy_database_files(const ExportSource& source, const stdfs::path& export_dir) {
  for (const char* name : backup::database_file_names) {
    if (!file_exists(source.folder / name)) continue;
    std::error_code ec;
    // The subfolder is made only once a file is there to copy, so a source without database files
    // leaves no empty folder.
    stdfs::create_directories(export_dir / source.label, ec);
    if (!ec)
      stdfs::copy_file(source.folder / name, export_dir / source.label / name, stdfs::copy_options::overwrite_existing,
                       ec);
    if (ec) return io_error(ec);
  }
  return {};
}

}  // namespace

std::string OutboxError::message() const {
  if (kind == Kind::Database) return fmt::format("the till's database cannot be read: {}", text);
  return text;
}

Expected<std::uint32_t, OutboxError> count_unsent_sales(const std::filesystem::path& data_dir) {
  auto snapshot = snapshot_database(data_dir);
  if (!snapshot) return std::move(snapshot).take_error();
  if (!*snapshot) return std::uint32_t{0};
  auto connection = open_read_only((*snapshot)->database());
  if (!connection) return std::move(connection).take_error();
  auto has_table = has_outbox_table(*connection);
  if (!has_table) return std::move(has_table).take_error();
  if (!*has_table) return std::uint32_t{0};
  auto n = single_integer(*connection, "SELECT COUNT(*) FROM outbox");
  if (!n) return std::move(n).take_error();
  // The range is checked before narrowing, since 4,294,967,296 rows would otherwise turn into 0
  // and look like an empty outbox.
  if (*n < 0 || *n > std::numeric_limits<std::uint32_t>::max())
    return database_error(fmt::format("the outbox holds {} rows, more than can be counted", *n));
  return static_cast<std::uint32_t>(*n);
}

Expected<std::filesystem::path, OutboxError> export_unsent_sales(AppContext& context) {
  const auto data_dir = context.platform->data_dir();
  const auto sources = export_sources(data_dir);
  // The time is taken once so that the folder name and exportedAt show the same moment.
  const LocalTime at = context.export_time();
  const stdfs::path export_dir =
      context.platform->documents_dir() / fmt::format("Tivra unsent sales {}", format_folder_stamp(at));
  std::error_code ec;
  stdfs::create_directories(export_dir, ec);
  if (ec) return io_error(ec);

  // Rows are not matched between sources, so a sale present in both is listed twice: 3 rows now
  // and 2 in the backup give a count of 5.
  Json sales = Json::array();
  for (const auto& source : sources) {
    auto rows = source_rows(source.folder);
    // An error here or below ends the export but leaves the folder and the files already copied in
    // place.
    if (!rows) return std::move(rows).take_error();
    for (auto& row : *rows) {
      row["_from"] = source.label;
      sales.push_back(std::move(row));
    }
    if (auto copied = copy_database_files(source, export_dir); !copied) return std::move(copied).take_error();
  }

  Json doc = Json::object();
  // The count has to be taken before sales is moved into the document further down.
  doc["count"] = sales.size();
  doc["exportedAt"] = format_local_rfc3339(at);
  doc["note"] = unsent_sales_note;
  doc["sales"] = std::move(sales);
  // With the default handler dump throws on invalid UTF-8, while replace puts a substitute
  // character there and the export goes on.
  const std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace);
  if (auto written = backup::write_file_synced(export_dir / unsent_sales_file, text); !written)
    return OutboxError{OutboxError::Kind::Io, written.error().message()};
  return export_dir;
}

}  // namespace tivra::recovery
