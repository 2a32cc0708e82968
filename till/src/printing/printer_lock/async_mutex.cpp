#include "printing/printer_lock/async_mutex.h"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

namespace tivra::printing {

asio::awaitable<void> AsyncMutex::lock() {
  return asio::async_initiate<decltype(asio::use_awaitable), void()>(
      [this](auto handler) {
        auto executor = asio::get_associated_executor(handler);
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        // Resuming through post keeps the waiter off the stack of whoever
        // unlocks, so a long chain of waiters never nests.
        enqueue([executor, shared] { asio::post(executor, [shared]() mutable { std::move (*shared)(); }); });
      },
      asio::use_awaitable);
}

void AsyncMutex::enqueue(std::function<void()> resume) {
  std::unique_lock lock(mutex_);
  if (!locked_) {
    locked_ = true;
    lock.unlock();
    resume();
    return;
  }
  waiters_.push_back(std::move(resume));
}

void AsyncMutex::unlock() {
  std::function<void()> next;
  {
    std::lock_guard lock(mutex_);
    if (waiters_.empty()) {
      locked_ = false;
      return;
    }
    next = std::move(waiters_.front());
    waiters_.pop_front();
  }
  next();  // the mutex passes to the waiter still locked
}

asio::awaitable<AsyncGuard> lock_async(std::shared_ptr<AsyncMutex> mutex) {
  co_await mutex->lock();
  co_return AsyncGuard(std::move(mutex));
}

}  // namespace tivra::printing
