// The prepared statements of the page's recent calls, kept for the next call
// with the same text: the grid's search is one long statement that took
// SQLite longer to prepare than to run. A statement is taken out while a call
// runs it and given back afterwards, so no two calls ever share one, and the
// least recently used is finalised when the cache is full.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>

#include "offline_db/database.h"

namespace tivra::offline_db {

class StatementCache {
 public:
  explicit StatementCache(std::size_t capacity) : capacity_(capacity) {}

  // The statement prepared for `sql` by a call that writes (or reads), or
  // none. Which of them is part of the key because the authorizer judges a
  // statement when it is prepared: one prepared for a write is never handed
  // to a read.
  Statement take(bool for_writes, std::string_view sql);
  // Keeps `stmt`, reset and with its values cleared, as the newest.
  void give_back(bool for_writes, std::string sql, Statement stmt);
  // Finalises every statement: before the connection closes.
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    bool for_writes;
    std::string sql;
    Statement stmt;
  };
  std::size_t capacity_;
  std::list<Entry> entries_;  // newest first
};

}  // namespace tivra::offline_db
