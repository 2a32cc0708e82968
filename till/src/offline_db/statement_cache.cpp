#include "offline_db/statement_cache.h"

#include <sqlite3.h>

namespace tivra::offline_db {

Statement StatementCache::take(bool for_writes, std::string_view sql) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->for_writes == for_writes && it->sql == sql) {
      Statement out = std::move(it->stmt);
      entries_.erase(it);
      return out;
    }
  }
  return {};
}

void StatementCache::give_back(bool for_writes, std::string sql, Statement stmt) {
  if (!stmt || capacity_ == 0) return;
  // Reset answers the last step's error, which the call has reported already.
  (void)sqlite3_reset(stmt.get());
  // A bound value (a whole catalogue page's JSON) is not held between calls.
  sqlite3_clear_bindings(stmt.get());
  entries_.push_front(Entry{for_writes, std::move(sql), std::move(stmt)});
  if (entries_.size() > capacity_) entries_.pop_back();
}

}  // namespace tivra::offline_db
