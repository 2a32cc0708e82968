// The offline database as the page reaches it: the shell's SQL plug-in, with
// one registered database ("sqlite:tivra-offline.db") and its migration list.
//
// The first `load` opens (or creates) the file in the application data folder
// and applies the migrations that are due; `select` answers rows, `execute`
// runs a statement or a script. Values are always bound, never spliced into
// the SQL text, and `$n` takes the n-th value by name, since SQLite numbers
// parameters by first appearance. One connection serves every window, one
// call at a time.
//
// The page's SQL is outside input, so every statement is checked before it
// runs: no other database can be attached or written through VACUUM INTO, no
// extension loaded, the schema and the migration records are not the page's
// to change, `select` runs only statements that read, and the customer
// display may not read the paired terminal's identity.
#pragma once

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
#include "offline_db/database.h"
#include "offline_db/migrations.h"

namespace tivra::offline_db {

struct SqlBridgeOptions {
  std::string connection{offline_db_connection};
  std::string file_name{offline_db_file_name};
  std::span<const Migration> migrations = offline_migrations();
  // The folder that holds the file; asked at the first load. None when the
  // till has no data folder.
  std::function<std::optional<std::filesystem::path>()> data_folder;
};

class SqlBridge {
 public:
  explicit SqlBridge(SqlBridgeOptions options);
  ~SqlBridge();
  SqlBridge(const SqlBridge&) = delete;
  SqlBridge& operator=(const SqlBridge&) = delete;

  // Opens the database once and applies its migrations; answers the handle
  // (the connection string itself). A failed open or migration leaves it
  // closed, so the next load tries again.
  Result<std::string> load(std::string_view db);
  // The rows as JSON: an array of objects keyed by column name.
  Result<std::string> select(std::string_view db, std::string_view query, const json::Value& values);
  // JSON [rows affected, last insert id].
  Result<std::string> execute(std::string_view db, std::string_view query, const json::Value& values);

  // The open connection, for tests and tools; null before the first load.
  sqlite3* connection_for_tests();

  // What the authorizer allows the statement being prepared; the bridge sets
  // it before each call.
  enum class Mode { migrate, read, write };
  // Between calls it is the narrowest: reading.
  struct Access {
    Mode mode = Mode::read;
  };

 private:
  Result<void> check_loaded(std::string_view db) const;
  Result<std::string> run(std::string_view query, const json::Value& values, Access access);

  SqlBridgeOptions options_;
  std::mutex mutex_;
  std::optional<Database> db_;
  std::unique_ptr<Access> access_;  // stable address for the authorizer
};

}  // namespace tivra::offline_db
