// Arbitrary statements with their values, as the page sends them to the SQL
// plug-in, run against the offline database with every migration applied.
// The input is three parts:
//
//   execute | select | display      (the first line: the call, and whose)
//   [1, "a", null]                  (the second line: the values, JSON)
//   INSERT INTO ... VALUES ($1, ...) (the rest: the SQL)
//
// "display" is a select of the customer display on its reading connection.
// One till connection and one display connection serve every input, and the
// database is put back to its just-migrated state after each call that may
// write, so an input does the same whatever ran before it. Besides not
// crashing, every call must leave the schema and the migration records as
// they were, a select must change nothing, a refusal must say why, an answer
// must be the JSON the page reads, and no call may leave a transaction open
// unless its own text opened one.
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "core/json_read.h"
#include "offline_db/migrator.h"
#include "offline_db/sql_bridge.h"
#include "tools/fuzz/fuzz_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace tivra::offline_db;
using tivra::fuzz::expect;

[[noreturn]] void fault_in(sqlite3* db, const char* what) { tivra::fuzz::fault(what, sqlite3_errmsg(db)); }

SqlBridgeOptions options_in(const fs::path& folder, bool reader) {
  SqlBridgeOptions options;
  options.data_folder = [folder] { return std::optional<fs::path>(folder); };
  // Short budgets and caps, so a runaway statement or a huge value ends soon
  // and each input stays quick.
  options.read_budget = std::chrono::milliseconds(10);
  options.write_budget = std::chrono::milliseconds(10);
  options.display_budget = std::chrono::milliseconds(10);
  options.max_answer_bytes = 1024 * 1024;
  options.max_value_bytes = 256 * 1024;
  options.reader = reader;
  return options;
}

// The database, the two connections the page reaches it by, and a copy of
// its just-migrated state in memory; the folder, on a memory file system
// where there is one (the database syncs every commit), goes at exit, and
// the folders of runs that were stopped before their exit go at the next.
struct Offline {
  fs::path folder;
  std::unique_ptr<SqlBridge> till, display;
  sqlite3* migrated = nullptr;
  bool written = false;  // since the last restore

  Offline() {
    const char* tmp = std::getenv("TMPDIR");
    fs::path base = tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::path("/dev/shm");
    if (!fs::is_directory(base)) base = fs::temp_directory_path();
    remove_stopped_runs(base);
    folder = base / (std::string(folder_prefix) + std::to_string(::getpid()));
    fs::remove_all(folder);
    till = std::make_unique<SqlBridge>(options_in(folder, false));
    auto loaded = till->load(offline_db_connection);
    expect(loaded.ok(), "the migrations do not apply to a new database", loaded.ok() ? "" : loaded.error().message());
    display = std::make_unique<SqlBridge>(options_in(folder, true));
    loaded = display->load(offline_db_connection);
    expect(loaded.ok(), "the display cannot open the database", loaded.ok() ? "" : loaded.error().message());
    if (sqlite3_open(":memory:", &migrated) != SQLITE_OK) fault_in(migrated, "no memory database");
    copy(till->connection_for_tests(), migrated);
  }
  ~Offline() {
    display.reset();
    till.reset();
    sqlite3_close(migrated);
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  static constexpr std::string_view folder_prefix = "tivra-sql-fuzz-";

  static void remove_stopped_runs(const fs::path& base) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(base, ec)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with(folder_prefix)) continue;
      const long pid = std::strtol(name.c_str() + folder_prefix.size(), nullptr, 10);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
  }

  static void copy(sqlite3* from, sqlite3* to) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (backup == nullptr) fault_in(to, "the database cannot be copied");
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) fault_in(to, "the database was not copied whole");
  }
  // Back to the just-migrated state, with no transaction open. Only a call
  // that may write changes it: a select is held to changing nothing.
  void restore() {
    if (!written) return;
    if (till->in_transaction()) expect(till->roll_back().ok(), "the page's transaction does not roll back");
    copy(migrated, till->connection_for_tests());
    written = false;
  }
};

// Every row of `sql`, read on the bridge's own connection, as one text.
std::string text_of(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) fault_in(db, sql);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const auto* text = sqlite3_column_text(stmt, i);
      out += text == nullptr ? "NULL" : reinterpret_cast<const char*>(text);
      out += '\x1f';
    }
    out += '\n';
  }
  sqlite3_finalize(stmt);
  return out;
}

// What no call of the page may change: the schema and the migration records.
std::string protected_state(sqlite3* db) {
  return text_of(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name") +
         text_of(db, "SELECT * FROM _tivra_migrations ORDER BY 1");
}

bool names_a_transaction(std::string_view sql) {
  std::string lower(sql);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("begin") != std::string::npos || lower.find("savepoint") != std::string::npos;
}

std::string_view next_line(std::string_view& text) {
  const auto end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Offline offline;
  static const std::string migrated_state = protected_state(offline.migrated);
  std::string_view input = tivra::fuzz::bytes_of(data, size);
  const std::string_view call = next_line(input);
  auto values = tivra::json::parse(next_line(input));
  if (!values) return 0;
  const std::string_view sql = input;
  const bool writes = call == "execute";
  SqlBridge& bridge = call == "display" ? *offline.display : *offline.till;
  offline.restore();
  offline.written = writes;
  sqlite3* db = offline.till->connection_for_tests();
  const auto changes = sqlite3_total_changes64(db);

  auto answer =
      writes ? bridge.execute(offline_db_connection, sql, *values) : bridge.select(offline_db_connection, sql, *values);
  if (!answer.ok()) {
    tivra::fuzz::expect_reason(answer.error().message());
  } else {
    auto read = tivra::json::parse(*answer, 1000);
    expect(read.ok() && read->is_array(), "an answer that is not a JSON list", *answer);
    if (writes) expect(read->size() == 2, "an execute that does not answer [changes, last id]", *answer);
  }
  expect(protected_state(db) == migrated_state, "a call of the page changed the schema or the migration records", sql);
  if (!writes) expect(sqlite3_total_changes64(db) == changes, "a select changed the database", sql);
  if (offline.till->in_transaction()) {
    expect(writes && names_a_transaction(sql), "a call left a transaction open that its text did not open", sql);
  }
  return 0;
}
