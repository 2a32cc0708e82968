// Values handed from the bus thread to a waiting task: a small thread-safe
// queue whose next value a task awaits, and that wait within a time limit.
//
// (Asio's channels of this version lose their buffer after a receive is
// cancelled: a value sent after a read that timed out would be refused.)
#pragma once

#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tivra::printing {

template <class T>
class Mailbox : public std::enable_shared_from_this<Mailbox<T>> {
 public:
  explicit Mailbox(std::size_t capacity) : capacity_(capacity) {}

  // From any thread. Beyond the capacity, values are dropped.
  void put(T value) {
    Waiter waiter;
    {
      std::lock_guard lock(mutex_);
      if (!waiter_) {
        if (values_.size() < capacity_) values_.push_back(std::move(value));
        return;
      }
      waiter = std::exchange(waiter_, nullptr);
    }
    waiter(std::move(value));
  }

  // The oldest value, when one is waiting.
  std::optional<T> take() {
    std::lock_guard lock(mutex_);
    if (values_.empty()) return std::nullopt;
    T value = std::move(values_.front());
    values_.pop_front();
    return value;
  }

  // The next value; nothing when the wait is cancelled, or when a later
  // wait takes its place. (A plain function: the initiation is moved into
  // the operation.)
  asio::awaitable<std::optional<T>> next() {
    return asio::async_initiate<decltype(asio::use_awaitable), void(std::optional<T>)>(
        [self = this->shared_from_this()](auto handler) {
          auto executor = asio::get_associated_executor(handler);
          auto slot = asio::get_associated_cancellation_slot(handler);
          auto waiting = std::make_shared<decltype(handler)>(std::move(handler));
          Waiter resume = [executor, waiting](std::optional<T> value) {
            asio::post(executor,
                       [waiting, value = std::move(value)]() mutable { std::move (*waiting)(std::move(value)); });
          };
          std::uint64_t ticket = 0;
          Waiter displaced;
          {
            std::lock_guard lock(self->mutex_);
            if (!self->values_.empty()) {
              T value = std::move(self->values_.front());
              self->values_.pop_front();
              resume(std::move(value));
              return;
            }
            displaced = std::exchange(self->waiter_, resume);
            ticket = ++self->ticket_;
          }
          if (displaced) displaced(std::nullopt);  // an earlier waiter is answered, never forgotten
          if (slot.is_connected())
            slot.assign([self, ticket](asio::cancellation_type) {
              Waiter cancelled;
              {
                std::lock_guard lock(self->mutex_);
                if (self->ticket_ != ticket || !self->waiter_) return;  // already answered
                cancelled = std::exchange(self->waiter_, nullptr);
              }
              cancelled(std::nullopt);
            });
        },
        asio::use_awaitable);
  }

 private:
  using Waiter = std::function<void(std::optional<T>)>;
  std::mutex mutex_;
  std::deque<T> values_;
  Waiter waiter_;
  std::uint64_t ticket_ = 0;
  const std::size_t capacity_;
};

// The next value of `mailbox` within `limit`; one already waiting is taken
// at once.
template <class T>
asio::awaitable<std::optional<T>> receive_within(std::shared_ptr<Mailbox<T>> mailbox, std::chrono::milliseconds limit) {
  using namespace asio::experimental::awaitable_operators;
  if (auto waiting = mailbox->take()) co_return waiting;
  asio::steady_timer timer(co_await asio::this_coro::executor, limit);
  auto received = mailbox->next();
  auto expired = timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
  auto race = std::move(received) || std::move(expired);  // named: never a temporary of the co_await
  auto first = co_await std::move(race);
  if (first.index() == 0) co_return std::move(std::get<0>(first));
  co_return std::nullopt;
}

}  // namespace tivra::printing
