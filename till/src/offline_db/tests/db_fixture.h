// Small helpers for tests that look into an offline database directly.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "offline_db/database.h"

namespace tivra::offline_db::testing {

using Rows = std::vector<std::vector<std::string>>;

// Every row of `sql`, each column as text ("NULL" for a null).
inline Rows query(sqlite3* db, const std::string& sql) {
  Rows out;
  auto stmt = Statement::prepare(db, sql);
  EXPECT_TRUE(stmt.ok()) << (stmt.ok() ? "" : stmt.error().message()) << " in " << sql;
  if (!stmt.ok()) return out;
  while (sqlite3_step(stmt->get()) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(stmt->get()); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), i));
      row.push_back(text == nullptr ? "NULL" : text);
    }
    out.push_back(std::move(row));
  }
  return out;
}

inline std::string scalar(sqlite3* db, const std::string& sql) {
  auto rows = query(db, sql);
  return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0];
}

inline void exec_ok(const Database& db, const std::string& sql) {
  auto r = db.exec(sql);
  ASSERT_TRUE(r.ok()) << r.error().message() << " in " << sql;
}

}  // namespace tivra::offline_db::testing
