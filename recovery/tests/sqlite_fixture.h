// A small SQLite database for the tests: opened read-write on a file,
// statements run as given, closed with the object.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tivra::recovery::testing {

class Database {
 public:
  explicit Database(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) std::abort();
  }
  ~Database() { close(); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (message ? message : "");
      sqlite3_free(message);
    }
  }
  void close() {
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The outbox as the fixtures hold it, with columns of every storage class.
inline constexpr const char* outbox_schema =
    "CREATE TABLE outbox (client_request_id TEXT PRIMARY KEY, kind TEXT, rung_at INTEGER, status TEXT, "
    "attempts INTEGER, amount REAL, raw BLOB, payload TEXT, set_aside_at INTEGER)";

}  // namespace tivra::recovery::testing
