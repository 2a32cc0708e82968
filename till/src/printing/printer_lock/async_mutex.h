// A mutex for tasks of the asynchronous runtime: a task that waits for it is
// suspended, never a runtime thread, and waiters get it in the order in which
// they began to wait. The printer locks and the print subsystem's shared
// state are built on it.
#pragma once

#include <asio/awaitable.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tivra::printing {

class AsyncMutex {
 public:
  // Suspends the calling task until it holds the mutex.
  asio::awaitable<void> lock();
  // Hands the mutex to the longest waiter, or frees it.
  void unlock();

 private:
  void enqueue(std::function<void()> resume);

  std::mutex mutex_;
  bool locked_ = false;
  std::deque<std::function<void()>> waiters_;
};

// Holds an AsyncMutex until it is dropped, on every path (success, failure,
// a task destroyed while holding it). Movable, so it may cross suspensions.
class AsyncGuard {
 public:
  AsyncGuard() = default;
  explicit AsyncGuard(std::shared_ptr<AsyncMutex> held) : held_(std::move(held)) {}
  AsyncGuard(AsyncGuard&& other) noexcept = default;
  AsyncGuard& operator=(AsyncGuard&& other) noexcept {
    if (this != &other) {
      release();
      held_ = std::move(other.held_);
    }
    return *this;
  }
  ~AsyncGuard() { release(); }
  void release() {
    if (held_) std::exchange(held_, nullptr)->unlock();
  }
  bool holds() const { return held_ != nullptr; }

 private:
  std::shared_ptr<AsyncMutex> held_;
};

// Waits for `mutex` and answers the guard that holds it.
asio::awaitable<AsyncGuard> lock_async(std::shared_ptr<AsyncMutex> mutex);

// A value behind an AsyncMutex: the shared states of the print subsystem
// (printer status monitor, job history) are of this shape.
template <class T>
struct AsyncLocked {
  std::shared_ptr<AsyncMutex> mutex = std::make_shared<AsyncMutex>();
  T value{};  // read and changed only while `mutex` is held
};

}  // namespace tivra::printing
