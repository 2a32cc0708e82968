// Awaiting blocking work (files, a database, a download) from a task of the
// asynchronous runtime without holding one of its workers: the work runs on
// the blocking pool and the task resumes with its answer. An exception of the
// work is thrown in the awaiting task.
//
// Name the work before the co_await and move it in: GCC 12 destroys a lambda
// temporary that is handed to a coroutine inside a co_await expression twice.
#pragma once

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tivra::till {

template <class Work, class R = std::invoke_result_t<Work&>>
asio::awaitable<R> await_blocking(asio::thread_pool& pool, Work work) {
  using Slot = std::shared_ptr<std::optional<R>>;
  Slot slot = co_await asio::async_initiate<decltype(asio::use_awaitable), void(std::exception_ptr, Slot)>(
      [&pool](auto handler, Work job) {
        auto executor = asio::get_associated_executor(handler);
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        asio::post(pool, [executor, job = std::move(job), shared]() mutable {
          auto value = std::make_shared<std::optional<R>>();
          std::exception_ptr failure;
          try {
            value->emplace(job());
          } catch (...) {
            failure = std::current_exception();
          }
          asio::post(executor, [shared, failure, value]() mutable { std::move (*shared)(failure, value); });
        });
      },
      asio::use_awaitable, std::move(work));
  co_return std::move(**slot);
}

}  // namespace tivra::till
