// A clock for the SQL bridge's budgets that moves on by `step` each time it is
// read. A running statement reads it every few hundred steps of SQLite's
// virtual machine, so a statement's length in steps becomes its time, and a
// budget is spent without waiting. The reads also tell a test that a
// statement is running.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "offline_db/call_watch.h"

namespace tivra::offline_db::testing {

class SteppingClock {
 public:
  explicit SteppingClock(std::chrono::milliseconds step = std::chrono::milliseconds(1)) : step_ms_(step.count()) {}

  std::chrono::steady_clock::time_point now() {
    std::lock_guard lock(mutex_);
    elapsed_ms_ += step_ms_.load();
    ++reads_;
    read_.notify_all();
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(elapsed_ms_));
  }
  // 0 stops time: only a stop check can end a call then.
  void set_step(std::chrono::milliseconds step) { step_ms_ = step.count(); }
  std::int64_t reads() {
    std::lock_guard lock(mutex_);
    return reads_;
  }
  // Waits until the clock was read more than `count` times; false when that
  // did not happen within `limit` (the test has failed then).
  bool wait_for_reads_beyond(std::int64_t count, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return read_.wait_for(lock, limit, [&] { return reads_ > count; });
  }

 private:
  std::atomic<std::int64_t> step_ms_;
  std::mutex mutex_;
  std::condition_variable read_;
  std::int64_t elapsed_ms_ = 0;
  std::int64_t reads_ = 0;
};

// The bridge's clock function over a shared stepping clock.
inline SteadyClock stepping(std::shared_ptr<SteppingClock> clock) {
  return [clock] { return clock->now(); };
}

}  // namespace tivra::offline_db::testing
