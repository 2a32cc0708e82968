#include "offline_db/sql_queue.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <asio/post.hpp>
#include <cctype>

#include "core/log.h"
#include "offline_db/call_watch.h"
#include "offline_db/database.h"

namespace tivra::till {

namespace {

constexpr const char* log_target = "tivra_pos_lib::offline_db";

bool same_page(const PageGone& a, const PageGone& b) { return a.get() == b.get(); }

}  // namespace

TransactionControl transaction_control_of(std::string_view query) {
  const auto start = query.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return TransactionControl::none;
  const auto end = query.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", start);
  std::string word(query.substr(start, end == std::string_view::npos ? end : end - start));
  for (auto& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (word == "BEGIN") return TransactionControl::begins;
  if (word == "COMMIT" || word == "END" || word == "ROLLBACK") return TransactionControl::ends;
  return TransactionControl::none;
}

SqlQueue::SqlQueue(std::shared_ptr<offline_db::SqlBridge> bridge, SqlQueueOptions options)
    : bridge_(std::move(bridge)),
      options_(options),
      thread_(std::make_unique<asio::thread_pool>(1)),
      watch_(thread_->get_executor()) {}

// Every handler on the thread holds a plain pointer to the queue: the thread
// is stopped and joined here, never on itself, before anything goes.
SqlQueue::~SqlQueue() {
  thread_->stop();
  thread_->join();
}

void SqlQueue::submit(SqlCall call) {
  asio::post(*thread_, [this, call = std::move(call)]() mutable { arrive(std::move(call)); });
}

void SqlQueue::post(std::function<void()> work) { asio::post(*thread_, std::move(work)); }

bool SqlQueue::may_run(const SqlCall& call) const { return !held_ || same_page(holder_, call.page); }

void SqlQueue::arrive(SqlCall call) {
  if (held_ && holder_ && holder_->load()) roll_back_holder(true);
  if (may_run(call)) {
    run_now(std::move(call));
    run_waiting();
    return;
  }
  if (waiting_.size() >= options_.max_waiting) {
    call.done(Answer::failure(
        offline_db::sql_code::busy,
        offline_db::sqlite_error_text(
            fmt::format("the statement was refused: {} calls already wait for another window's transaction to end",
                        waiting_.size()),
            SQLITE_BUSY)));
    return;
  }
  waiting_.push_back(std::move(call));
  watch_holder();
}

// Done when the call may run, else why it is refused: a call of a page whose
// transaction the till rolled back is, since the page must learn that what
// it wrote there is gone before it goes on. A page that was only silent goes
// on once it begins or ends a transaction itself (its COMMIT then fails:
// there is none to commit).
Result<void> SqlQueue::admit(const SqlCall& call) {
  if (gone_ && same_page(gone_, call.page))
    return error("the statement was stopped: the page that asked for it has gone");
  if (!silenced_set_ || !same_page(silenced_, call.page)) return {};
  if (call.control != TransactionControl::none) {
    silenced_set_ = false;
    return {};
  }
  return error(offline_db::sqlite_error_text(
      fmt::format("the statement was refused: the page's transaction was rolled back after {} without a statement "
                  "while other calls waited for it",
                  offline_db::budget_text(options_.silence_limit)),
      SQLITE_ABORT));
}

void SqlQueue::run_now(SqlCall call) {
  if (auto admitted = admit(call); !admitted) {
    call.done(Answer::failure(offline_db::sql_code::aborted, admitted.error().message()));
    return;
  }
  if (held_ && !bridge_->in_transaction()) held_ = false;
  const bool open_before = bridge_->in_transaction();
  Answer answer = call.run();
  if (!bridge_->in_transaction()) {
    held_ = false;
    holder_ = nullptr;
  } else if (!open_before || !held_) {
    held_ = true;
    holder_ = call.page;
  }
  if (held_) holder_called_ = std::chrono::steady_clock::now();
  call.done(std::move(answer));
}

// Runs, in their order, the waiting calls that may run now; those of other
// pages wait again when one of them opens a transaction.
void SqlQueue::run_waiting() {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (!may_run(*it)) {
      ++it;
      continue;
    }
    SqlCall call = std::move(*it);
    waiting_.erase(it);
    run_now(std::move(call));
    it = waiting_.begin();
  }
}

void SqlQueue::roll_back_holder(bool gone) {
  if (auto ended = bridge_->roll_back(); !ended.ok()) {
    log::error(log_target, "an abandoned transaction could not be rolled back: " + ended.error().message());
    return;
  }
  if (gone) {
    log::warn(log_target, "a page went with its transaction open: what it wrote in it is rolled back");
    gone_ = holder_;
  } else {
    log::warn(log_target, fmt::format("a page held its transaction {} without a statement while other calls waited: "
                                      "what it wrote in it is rolled back",
                                      offline_db::budget_text(options_.silence_limit)));
    silenced_ = holder_;
    silenced_set_ = true;
  }
  held_ = false;
  holder_ = nullptr;
}

void SqlQueue::watch_holder() {
  if (watching_) return;
  watching_ = true;
  watch_.expires_at(holder_called_ + options_.silence_limit);
  watch_.async_wait([this](const std::error_code& ec) {
    watching_ = false;
    if (!ec) on_watch();
  });
}

void SqlQueue::on_watch() {
  if (waiting_.empty()) return;
  if (held_ && bridge_->in_transaction()) {
    const bool gone = holder_ && holder_->load();
    if (!gone && std::chrono::steady_clock::now() < holder_called_ + options_.silence_limit) {
      watch_holder();
      return;
    }
    roll_back_holder(gone);
  } else {
    held_ = false;
  }
  run_waiting();
  if (!waiting_.empty()) watch_holder();
}

}  // namespace tivra::till
