// Runs one coroutine at a time to its end for a test: an io_context on a
// thread of its own (or on several, as the till's runtime runs), and a
// blocking pool for the work a task hands over.
#pragma once

#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace tivra::testing {

struct TaskRunner {
  asio::io_context io;
  asio::thread_pool blocking{2};
  asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(io);
  std::vector<std::thread> threads;

  explicit TaskRunner(unsigned runtime_threads = 1) {
    for (unsigned i = 0; i < runtime_threads; ++i) threads.emplace_back([this] { io.run(); });
  }

  ~TaskRunner() {
    guard.reset();
    io.stop();
    for (auto& thread : threads) thread.join();
    blocking.join();
  }

  // The answer travels in an optional: co_spawn makes an empty answer for a
  // task that throws, and an Outcome has none.
  template <class T>
  T run(asio::awaitable<T> task) {
    if constexpr (std::is_void_v<T>) {
      asio::co_spawn(io, std::move(task), asio::use_future).get();
    } else {
      auto kept = [](asio::awaitable<T> t) -> asio::awaitable<std::optional<T>> { co_return co_await std::move(t); };
      return *asio::co_spawn(io, kept(std::move(task)), asio::use_future).get();
    }
  }
};

}  // namespace tivra::testing
