// Handing blocking work (a device, a port, the spooler) to the blocking pool
// and awaiting it from a task, so that no runtime worker waits on a device.
// The work owns copies of what it needs; when it throws instead of finishing,
// the answer is the ConnectionFailed error "Task join error: <what>".
#pragma once

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <memory>
#include <optional>
#include <utility>

#include "printing/errors/printer_error.h"

namespace tivra::printing {

// Runs `work` (returning R) on `pool` and resumes the awaiting task with its
// result. `on_throw` makes the R that stands for work that did not finish.
// (A plain function, not a coroutine: the work is moved straight into the
// posted job, never kept in a coroutine frame.)
template <class R, class Work, class OnThrow>
asio::awaitable<R> on_blocking_pool(asio::thread_pool& pool, Work work, OnThrow on_throw) {
  return asio::async_initiate<decltype(asio::use_awaitable), void(R)>(
      [&pool](auto handler, Work job, OnThrow unfinished) {
        auto executor = asio::get_associated_executor(handler);
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        asio::post(pool, [executor, job = std::move(job), unfinished = std::move(unfinished), shared]() mutable {
          auto result = std::make_shared<std::optional<R>>();
          try {
            result->emplace(job());
          } catch (const std::exception& e) {
            result->emplace(unfinished(PrinterError::connection_failed(std::string("Task join error: ") + e.what())));
          }
          asio::post(executor, [shared, result]() mutable { std::move (*shared)(std::move(**result)); });
        });
      },
      asio::use_awaitable, std::move(work), std::move(on_throw));
}

}  // namespace tivra::printing
