// One call's watch over the statements it runs, through SQLite's progress
// handler, which asks every few hundred steps of its virtual machine whether
// to go on. The call is stopped once its time budget is spent, or as soon as
// its stop check names a reason (the page that asked has gone, the till is
// shutting down); the statement then fails with SQLITE_INTERRUPT, SQLite
// rolls back what it had begun, and the watch says in words why it stopped.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

struct sqlite3;

namespace tivra::offline_db {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// Done while the running call may go on, else why it must end now. Polled
// on the thread that runs the call.
using StopCheck = std::function<Result<void>()>;

struct Budget {
  std::chrono::milliseconds limit;
  std::string_view what;  // "a read", "a write": named when the call is stopped
};

class CallWatch {
 public:
  // Watches `db` from now on; without a budget only `stop` ends the call.
  CallWatch(sqlite3* db, const SteadyClock& clock, std::optional<Budget> budget, StopCheck stop);
  ~CallWatch();
  CallWatch(const CallWatch&) = delete;
  CallWatch& operator=(const CallWatch&) = delete;

  // Stops watching: what runs afterwards (the end of a unit) is never cut.
  void disarm();
  // Whether the watch stopped the call (its budget, or its stop check).
  bool stopped() const { return !stopped_because_.empty(); }
  // The text for a statement that failed with `rc`: why the watch stopped
  // it, or SQLite's own text.
  std::string failure_text(int rc) const;

 private:
  static int on_progress(void* self);
  bool must_stop();

  sqlite3* db_;
  const SteadyClock& clock_;
  std::optional<Budget> budget_;
  std::chrono::steady_clock::time_point deadline_;
  StopCheck stop_;
  std::string stopped_because_;
  bool armed_ = true;
};

// "10 s", "250 ms": a budget as the refusal names it.
std::string budget_text(std::chrono::milliseconds limit);

}  // namespace tivra::offline_db
