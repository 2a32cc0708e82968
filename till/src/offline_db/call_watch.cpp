#include "offline_db/call_watch.h"

#include <fmt/format.h>
#include <sqlite3.h>

namespace tivra::offline_db {

namespace {

// Steps of SQLite's virtual machine between two questions: often enough that
// a stopped call ends within microseconds, rarely enough to cost nothing
// measurable (one clock read per few hundred steps).
constexpr int progress_steps = 500;

}  // namespace

std::string budget_text(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) return fmt::format("{} s", limit.count() / 1000);
  return fmt::format("{} ms", limit.count());
}

CallWatch::CallWatch(sqlite3* db, const SteadyClock& clock, std::optional<Budget> budget, StopCheck stop)
    : db_(db), clock_(clock), budget_(budget), stop_(std::move(stop)) {
  if (budget_) deadline_ = clock_() + budget_->limit;
  sqlite3_progress_handler(db_, progress_steps, &CallWatch::on_progress, this);
}

CallWatch::~CallWatch() { disarm(); }

void CallWatch::disarm() {
  if (!armed_) return;
  armed_ = false;
  sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

int CallWatch::on_progress(void* self) { return static_cast<CallWatch*>(self)->must_stop() ? 1 : 0; }

bool CallWatch::must_stop() {
  if (!stopped_because_.empty()) return true;
  if (stop_) {
    if (auto go_on = stop_(); !go_on) {
      stopped_because_ = "the statement was stopped: " + go_on.error().message();
      return true;
    }
  }
  if (budget_ && clock_() >= deadline_) {
    stopped_because_ = fmt::format("the statement was stopped after {}: {} may take no longer",
                                   budget_text(budget_->limit), budget_->what);
    return true;
  }
  return false;
}

std::string CallWatch::failure_text(int rc) const {
  if ((rc & 0xff) == SQLITE_INTERRUPT && !stopped_because_.empty()) return stopped_because_;
  return sqlite3_errmsg(db_);
}

}  // namespace tivra::offline_db
