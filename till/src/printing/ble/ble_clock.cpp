/*
 * Supplies the clock for real running: each pause is a steady timer on the caller's own executor,
 * and one shared instance serves the process.
 */
#include "printing/ble/ble_clock.h"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace tivra::printing {

namespace {

class RealBleClock : public BleClock {
 public:
  // The pause's kind is ignored; only its length counts.
  asio::awaitable<void> wait(BlePause, std::chrono::milliseconds nominal) override {
    asio::steady_timer timer(co_await asio::this_coro::executor, nominal);
    co_await timer.async_wait(asio::use_awaitable);
  }
};

}  // namespace

std::shared_ptr<BleClock> real_ble_clock() {
  static const auto clock = std::make_shared<RealBleClock>();
  return clock;
}

}  // namespace tivra::printing
