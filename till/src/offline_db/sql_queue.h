// The order in which the pages' calls reach the till's one writing
// connection, on a thread of the database's own.
//
// Calls run one at a time, in the order they arrive. A transaction a page
// opens spans several of its calls, so while it is open the calls of every
// other page wait for it to end: a write of theirs would land inside it, and
// a BEGIN of theirs would fail. The wait is bounded: a page that has gone, or
// that stays silent while others wait, has its transaction rolled back, and
// what it still sends for it is refused; and only so many calls may wait,
// those beyond are refused at once.
#pragma once

#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "kernel/dispatcher.h"
#include "offline_db/sql_bridge.h"

namespace tivra::till {

// How long a page holding a transaction may stay without a call while other
// pages' calls wait for it. A sale's transaction sends its statements one
// after another, a few milliseconds apart; a page that says nothing for this
// long has stopped (a frozen tab, a debugger) and holds the till's sales.
inline constexpr std::chrono::milliseconds transaction_silence_limit{5'000};
// The most calls that may wait for another page's transaction: a few pages'
// worth of a sale's statements and the reads around them.
inline constexpr std::size_t max_waiting_calls = 64;

struct SqlQueueOptions {
  std::chrono::milliseconds silence_limit = transaction_silence_limit;
  std::size_t max_waiting = max_waiting_calls;
};

// Whether a call's statement begins or ends a transaction, by its first word.
enum class TransactionControl { none, begins, ends };
TransactionControl transaction_control_of(std::string_view query);

// One call: what it runs on the connection, and where its answer goes (from
// the database's thread).
struct SqlCall {
  PageGone page;
  TransactionControl control = TransactionControl::none;
  std::function<Answer()> run;
  std::function<void(Answer)> done;
};

class SqlQueue : public std::enable_shared_from_this<SqlQueue> {
 public:
  SqlQueue(std::shared_ptr<offline_db::SqlBridge> bridge, SqlQueueOptions options = {});
  ~SqlQueue();
  SqlQueue(const SqlQueue&) = delete;
  SqlQueue& operator=(const SqlQueue&) = delete;

  // Takes the call in the order of arrival; any thread may submit.
  void submit(SqlCall call);
  // Runs `work` on the database's thread after the calls already taken.
  void post(std::function<void()> work);

  const std::shared_ptr<offline_db::SqlBridge>& bridge() const { return bridge_; }

 private:
  // All of what follows runs on the database's thread only.
  void arrive(SqlCall call);
  bool may_run(const SqlCall& call) const;
  void run_now(SqlCall call);
  Result<void> admit(const SqlCall& call);
  void roll_back_holder(bool gone);
  void run_waiting();
  void watch_holder();
  void on_watch();

  std::shared_ptr<offline_db::SqlBridge> bridge_;
  SqlQueueOptions options_;
  std::unique_ptr<asio::thread_pool> thread_;
  asio::steady_timer watch_;
  bool watching_ = false;
  // The page whose transaction is open, and when it last called.
  PageGone holder_;
  bool held_ = false;
  std::chrono::steady_clock::time_point holder_called_;
  // The page whose transaction was rolled back because it had gone, and the
  // one whose transaction was rolled back for its silence (its calls are
  // refused until it ends that transaction itself).
  PageGone gone_;
  PageGone silenced_;
  bool silenced_set_ = false;
  std::deque<SqlCall> waiting_;
};

}  // namespace tivra::till
