// A clock for the Bluetooth LE tests. Every pause is recorded with its
// nominal length; pauses of a held kind stay pending until the test lets
// one pass, the others pass at once. Limits are the real ones unless the
// test sets its own. No test waits the real seconds.
#pragma once

#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "printing/ble/ble_clock.h"

namespace tivra::printing::testing {

class TestBleClock : public BleClock {
 public:
  void hold(BlePause pause) {
    std::lock_guard lock(mutex_);
    held_.insert(pause);
  }
  void set_limit(BleLimit limit, std::chrono::milliseconds value) {
    std::lock_guard lock(mutex_);
    limits_[limit] = value;
  }

  // Waits up to `within` until a pause of `pause` is pending.
  bool wait_pending(BlePause pause, std::chrono::milliseconds within = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, within, [&] { return !pending_[pause].empty(); });
  }
  // Lets the oldest pending pause of `pause` pass; false when none was pending.
  bool release(BlePause pause) {
    std::shared_ptr<Pending> first;
    {
      std::lock_guard lock(mutex_);
      auto& queue = pending_[pause];
      if (queue.empty()) return false;
      first = queue.front();
      queue.pop_front();
    }
    first->finish(std::error_code{});
    return true;
  }
  // Waits for a pending pause of `pause` and lets it pass.
  bool pass(BlePause pause) { return wait_pending(pause) && release(pause); }
  // The nominal lengths asked for, in order.
  std::vector<std::chrono::milliseconds> asked(BlePause pause) const {
    std::lock_guard lock(mutex_);
    auto it = asked_.find(pause);
    return it == asked_.end() ? std::vector<std::chrono::milliseconds>{} : it->second;
  }
  std::size_t pending(BlePause pause) const {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(pause);
    return it == pending_.end() ? 0 : it->second.size();
  }

  asio::awaitable<void> wait(BlePause pause, std::chrono::milliseconds nominal) override {
    bool held = false;
    {
      std::lock_guard lock(mutex_);
      asked_[pause].push_back(nominal);
      held = held_.count(pause) > 0;
    }
    if (!held) co_return;
    auto [ec] = co_await pend(pause);
    if (ec) throw std::system_error(ec);  // it lost a race and was cancelled
  }

  std::chrono::milliseconds limit(BleLimit limit, std::chrono::milliseconds nominal) const override {
    std::lock_guard lock(mutex_);
    auto it = limits_.find(limit);
    return it == limits_.end() ? nominal : it->second;
  }

 private:
  // One held pause: finished once, by release() or by cancellation.
  struct Pending {
    std::mutex mutex;
    std::function<void(std::error_code)> complete;
    void finish(std::error_code ec) {
      std::function<void(std::error_code)> run;
      {
        std::lock_guard lock(mutex);
        run = std::exchange(complete, nullptr);
      }
      if (run) run(ec);
    }
  };

  // (A plain function: the initiation is moved straight into the operation.)
  asio::awaitable<std::tuple<std::error_code>> pend(BlePause pause) {
    constexpr auto token = asio::experimental::as_tuple(asio::use_awaitable);
    return asio::async_initiate<decltype(token), void(std::error_code)>(
        [this, pause](auto handler) {
          auto executor = asio::get_associated_executor(handler);
          auto slot = asio::get_associated_cancellation_slot(handler);
          auto waiting = std::make_shared<decltype(handler)>(std::move(handler));
          auto entry = std::make_shared<Pending>();
          entry->complete = [executor, waiting](std::error_code ec) {
            asio::post(executor, [waiting, ec] { std::move (*waiting)(ec); });
          };
          if (slot.is_connected())
            slot.assign([this, entry, pause](asio::cancellation_type) {
              forget(pause, entry);
              entry->finish(asio::error::operation_aborted);
            });
          {
            std::lock_guard lock(mutex_);
            pending_[pause].push_back(entry);
          }
          changed_.notify_all();
        },
        token);
  }

  void forget(BlePause pause, const std::shared_ptr<Pending>& entry) {
    std::lock_guard lock(mutex_);
    auto& queue = pending_[pause];
    queue.erase(std::remove(queue.begin(), queue.end(), entry), queue.end());
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::set<BlePause> held_;
  std::map<BleLimit, std::chrono::milliseconds> limits_;
  std::map<BlePause, std::vector<std::chrono::milliseconds>> asked_;
  std::map<BlePause, std::deque<std::shared_ptr<Pending>>> pending_;
};

}  // namespace tivra::printing::testing
