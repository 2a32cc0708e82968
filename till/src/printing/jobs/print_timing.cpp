/*
 * Turns nominal print waits into real ones, telling any observer the unscaled length before the
 * timer starts.
 */
#include "printing/jobs/print_timing.h"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace tivra::printing {

std::shared_ptr<const PrintTiming> real_print_timing() {
  static const auto real = std::make_shared<const PrintTiming>();
  return real;
}

std::chrono::nanoseconds scaled(const PrintTiming& timing, std::chrono::milliseconds nominal) {
  return std::chrono::nanoseconds(
      static_cast<std::chrono::nanoseconds::rep>(std::chrono::nanoseconds(nominal).count() * timing.scale));
}

asio::awaitable<void> print_wait(std::shared_ptr<const PrintTiming> timing, std::string_view purpose,
                                 std::chrono::milliseconds nominal) {
  if (timing->on_wait) timing->on_wait(purpose, nominal);
  asio::steady_timer timer(co_await asio::this_coro::executor, scaled(*timing, nominal));
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace tivra::printing
